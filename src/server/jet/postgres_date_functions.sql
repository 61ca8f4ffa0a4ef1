-- Jet's date functions in a PostgreSQL account set, each following the
-- function of the same name on SQLite (functions/DateFunctions.cpp,
-- JetCalendar.cpp): dates are day serials since 1899-12-30 within the years
-- 100 to 9999, seen to the nearest second.

-- A serial in Jet's range, else the call is refused.
CREATE OR REPLACE FUNCTION jet_checked_date(serial double precision, function_name text)
RETURNS double precision
LANGUAGE plpgsql IMMUTABLE STRICT PARALLEL SAFE AS $$
BEGIN
  IF NOT (serial > -657435 AND serial < 2958466) THEN
    PERFORM jet_invalid(function_name);
  END IF;
  RETURN serial;
END
$$;

-- What Jet's functions read as a date: yyyy-mm-dd (or / or .) with an
-- optional time of day, a time of day alone, yyyy年m月d日 with an optional
-- time; Null when the text is none of these or no real date.
CREATE OR REPLACE FUNCTION jet_date_or_null(x text) RETURNS double precision
LANGUAGE plpgsql IMMUTABLE STRICT PARALLEL SAFE AS $$
DECLARE
  s text COLLATE "C" := x;
  m text[] COLLATE "C";
  d date;
BEGIN
  m := regexp_match(s, '^\s*(\d{4})[-/.](\d{1,2})[-/.](\d{1,2})(?:[ T]+(\d{1,2}):(\d{1,2})(?::(\d{1,2})(?:\.(\d{1,3}))?)?)?\s*$');
  IF m IS NULL THEN
    m := regexp_match(s, '^\s*(\d{4})年(\d{1,2})月(\d{1,2})日(?:\s*(\d{1,2}):(\d{1,2})(?::(\d{1,2}))?)?\s*$');
    IF m IS NOT NULL AND (m[1]::integer < 100) THEN
      RETURN NULL;
    END IF;
  END IF;
  IF m IS NULL THEN
    m := regexp_match(s, '^\s*(\d{1,2}):(\d{1,2})(?::(\d{1,2}))?\s*$');
    IF m IS NULL OR m[1]::integer > 23 OR m[2]::integer > 59 OR coalesce(m[3], '0')::integer > 59 THEN
      RETURN NULL;
    END IF;
    RETURN (m[1]::integer * 3600 + m[2]::integer * 60 + coalesce(m[3], '0')::integer) / 86400.0;
  END IF;
  IF m[1]::integer < 1 OR m[2]::integer NOT BETWEEN 1 AND 12 OR m[3]::integer < 1
     OR m[3]::integer > extract(day FROM make_date(m[1]::integer, m[2]::integer, 1)
                                           + interval '1 month - 1 day') THEN
    RETURN NULL;
  END IF;
  IF coalesce(m[4], '0')::integer > 23 OR coalesce(m[5], '0')::integer > 59
     OR coalesce(m[6], '0')::integer > 59 THEN
    RETURN NULL;
  END IF;
  d := make_date(m[1]::integer, m[2]::integer, m[3]::integer);
  RETURN jet_serial(d + make_interval(hours => coalesce(m[4], '0')::integer,
                                      mins => coalesce(m[5], '0')::integer,
                                      secs => coalesce(m[6], '0')::integer
                                              + coalesce(rpad(m[7], 3, '0'), '0')::integer / 1000.0));
END
$$;

-- A text where a date is wanted: refused in the function's name when it is none.
CREATE OR REPLACE FUNCTION jet_date_of(x text, function_name text) RETURNS double precision
LANGUAGE plpgsql IMMUTABLE PARALLEL SAFE AS $$
DECLARE
  v double precision;
BEGIN
  IF x IS NULL THEN
    RETURN NULL;
  END IF;
  v := jet_date_or_null(x);
  IF v IS NULL THEN
    PERFORM jet_invalid(function_name);
  END IF;
  RETURN v;
END
$$;

-- A date result: refused outside Jet's range.
CREATE OR REPLACE FUNCTION jet_date_result(t timestamp, function_name text) RETURNS double precision
LANGUAGE plpgsql IMMUTABLE STRICT PARALLEL SAFE AS $$
BEGIN
  IF extract(year FROM t) NOT BETWEEN 100 AND 9999 THEN
    PERFORM jet_invalid(function_name);
  END IF;
  RETURN jet_serial(t);
END
$$;

CREATE OR REPLACE FUNCTION jet_cdate(serial double precision) RETURNS double precision
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS $$ SELECT jet_checked_date(serial, 'CDate') $$;

CREATE OR REPLACE FUNCTION jet_datevalue(serial double precision) RETURNS double precision
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS $$
  SELECT jet_serial(jet_datetime(jet_checked_date(serial, 'DateValue'))::date)
$$;

CREATE OR REPLACE FUNCTION jet_timevalue(serial double precision) RETURNS double precision
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS $$
  SELECT extract(epoch FROM jet_datetime(jet_checked_date(serial, 'TimeValue'))::time) / 86400
$$;

-- IsDate: only a text that reads as a date is one, as in Jet.
CREATE OR REPLACE FUNCTION jet_isdate(x text) RETURNS integer
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$
  SELECT CASE WHEN x IS NOT NULL AND jet_date_or_null(x) IS NOT NULL THEN -1 ELSE 0 END
$$;
CREATE OR REPLACE FUNCTION jet_isdate(x double precision) RETURNS integer
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT 0 $$;

-- Date, Now and Time: the server's date and time of day, to whole seconds.
CREATE OR REPLACE FUNCTION jet_now() RETURNS double precision
LANGUAGE sql STABLE PARALLEL SAFE AS $$ SELECT jet_serial(date_trunc('second', localtimestamp)) $$;
CREATE OR REPLACE FUNCTION jet_date() RETURNS double precision
LANGUAGE sql STABLE PARALLEL SAFE AS $$ SELECT jet_serial(current_date) $$;
CREATE OR REPLACE FUNCTION jet_time() RETURNS double precision
LANGUAGE sql STABLE PARALLEL SAFE AS $$
  SELECT extract(epoch FROM date_trunc('second', localtimestamp)::time) / 86400
$$;

-- The first day of the week: 1 Sunday … 7 Saturday; 0 (the system's) is Sunday.
CREATE OR REPLACE FUNCTION jet_first_day(day double precision, function_name text) RETURNS integer
LANGUAGE plpgsql IMMUTABLE STRICT PARALLEL SAFE AS $$
DECLARE
  d bigint := jet_whole(day, function_name, -2147483648, 2147483647);
BEGIN
  IF d < 0 OR d > 7 THEN
    PERFORM jet_invalid(function_name);
  END IF;
  RETURN CASE WHEN d = 0 THEN 1 ELSE d END;
END
$$;

-- The day of the week counted from the given first day, 1 … 7.
CREATE OR REPLACE FUNCTION jet_day_of_week(d date, first_day integer) RETURNS integer
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS $$
  SELECT ((extract(dow FROM d)::integer + 1) - first_day + 7) % 7 + 1
$$;

-- The week of the year; the first week holds 1 January.
CREATE OR REPLACE FUNCTION jet_week_of_year(d date, first_day integer) RETURNS integer
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS $$
  SELECT (extract(doy FROM d)::integer - 1
          + jet_day_of_week(make_date(extract(year FROM d)::integer, 1, 1), first_day) - 1) / 7 + 1
$$;

CREATE OR REPLACE FUNCTION jet_weekday(serial double precision, first_day double precision) RETURNS integer
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS $$
  SELECT jet_day_of_week(jet_datetime(jet_checked_date(serial, 'Weekday'))::date,
                         jet_first_day(first_day, 'Weekday'))
$$;
CREATE OR REPLACE FUNCTION jet_weekday(serial double precision) RETURNS integer
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS $$ SELECT jet_weekday(serial, 1) $$;

-- DateSerial(y, m, d): months beyond 12 roll into the next years, day 0 is
-- the last day of the month before; years 0-29 are 2000-2029, 30-99 1930-1999.
CREATE OR REPLACE FUNCTION jet_dateserial(y double precision, m double precision, d double precision)
RETURNS double precision
LANGUAGE plpgsql IMMUTABLE STRICT PARALLEL SAFE AS $$
DECLARE
  year_number bigint := jet_whole(y, 'DateSerial', -10000000, 10000000);
  months bigint := jet_whole(m, 'DateSerial', -10000000, 10000000) - 1;
  days bigint := jet_whole(d, 'DateSerial', -10000000, 10000000) - 1;
  first_year bigint;
BEGIN
  IF year_number BETWEEN 0 AND 29 THEN
    year_number := year_number + 2000;
  ELSIF year_number BETWEEN 30 AND 99 THEN
    year_number := year_number + 1900;
  END IF;
  months := year_number * 12 + months;
  first_year := floor(months / 12.0);
  IF first_year < 1 OR first_year > 20000 THEN
    PERFORM jet_invalid('DateSerial');
  END IF;
  RETURN jet_date_result(make_date(first_year::integer, (months - first_year * 12 + 1)::integer, 1)
                         + days::integer, 'DateSerial');
END
$$;

CREATE OR REPLACE FUNCTION jet_timeserial(h double precision, m double precision, s double precision)
RETURNS double precision
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS $$
  SELECT jet_date_result(timestamp '1899-12-30'
                         + make_interval(secs => jet_whole(h, 'TimeSerial', -10000000, 10000000) * 3600
                                                 + jet_whole(m, 'TimeSerial', -10000000, 10000000) * 60
                                                 + jet_whole(s, 'TimeSerial', -10000000, 10000000)),
                         'TimeSerial')
$$;

-- The interval argument of DateAdd, DateDiff and DatePart, in lower case.
CREATE OR REPLACE FUNCTION jet_interval(unit text, function_name text) RETURNS text
LANGUAGE plpgsql IMMUTABLE STRICT PARALLEL SAFE AS $$
DECLARE
  u text COLLATE "C" := lower(btrim(unit COLLATE "C"));
BEGIN
  IF u NOT IN ('yyyy', 'q', 'm', 'y', 'd', 'w', 'ww', 'h', 'n', 's') THEN
    PERFORM jet_invalid(function_name);
  END IF;
  RETURN u;
END
$$;

-- Seconds since 1899-12-30 of a serial seen to the second.
CREATE OR REPLACE FUNCTION jet_seconds(serial double precision) RETURNS bigint
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS $$
  SELECT (jet_datetime(serial)::date - date '1899-12-30')::bigint * 86400
         + extract(epoch FROM jet_datetime(serial)::time)::bigint
$$;

-- DateDiff counts the boundaries of the interval crossed from a to b; "w"
-- counts whole weeks, "ww" the first days of weeks.
CREATE OR REPLACE FUNCTION jet_datediff(unit text, a double precision, b double precision,
                                        first_day double precision) RETURNS bigint
LANGUAGE plpgsql IMMUTABLE STRICT PARALLEL SAFE AS $$
DECLARE
  u text := jet_interval(unit, 'DateDiff');
  ta timestamp := jet_datetime(jet_checked_date(a, 'DateDiff'));
  tb timestamp := jet_datetime(jet_checked_date(b, 'DateDiff'));
  fd integer := jet_first_day(first_day, 'DateDiff');
  da date := ta::date;
  db date := tb::date;
BEGIN
  RETURN CASE u
    WHEN 'yyyy' THEN extract(year FROM db) - extract(year FROM da)
    WHEN 'q' THEN (extract(year FROM db) * 4 + floor((extract(month FROM db) - 1) / 3))
                  - (extract(year FROM da) * 4 + floor((extract(month FROM da) - 1) / 3))
    WHEN 'm' THEN (extract(year FROM db) * 12 + extract(month FROM db))
                  - (extract(year FROM da) * 12 + extract(month FROM da))
    WHEN 'y' THEN db - da
    WHEN 'd' THEN db - da
    WHEN 'w' THEN (db - da) / 7
    WHEN 'ww' THEN ((db - (jet_day_of_week(db, fd) - 1)) - (da - (jet_day_of_week(da, fd) - 1))) / 7
    WHEN 'h' THEN floor(jet_seconds(b) / 3600.0) - floor(jet_seconds(a) / 3600.0)
    WHEN 'n' THEN floor(jet_seconds(b) / 60.0) - floor(jet_seconds(a) / 60.0)
    ELSE jet_seconds(b) - jet_seconds(a) END;
END
$$;
CREATE OR REPLACE FUNCTION jet_datediff(unit text, a double precision, b double precision) RETURNS bigint
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS $$ SELECT jet_datediff(unit, a, b, 1) $$;

-- DatePart(interval, d[, firstday]).
CREATE OR REPLACE FUNCTION jet_datepart(unit text, serial double precision, first_day double precision)
RETURNS integer
LANGUAGE plpgsql IMMUTABLE STRICT PARALLEL SAFE AS $$
DECLARE
  u text := jet_interval(unit, 'DatePart');
  t timestamp := jet_datetime(jet_checked_date(serial, 'DatePart'));
  fd integer := jet_first_day(first_day, 'DatePart');
BEGIN
  RETURN CASE u
    WHEN 'yyyy' THEN extract(year FROM t)
    WHEN 'q' THEN extract(quarter FROM t)
    WHEN 'm' THEN extract(month FROM t)
    WHEN 'y' THEN extract(doy FROM t)
    WHEN 'd' THEN extract(day FROM t)
    WHEN 'w' THEN jet_day_of_week(t::date, fd)
    WHEN 'ww' THEN jet_week_of_year(t::date, fd)
    WHEN 'h' THEN extract(hour FROM t)
    WHEN 'n' THEN extract(minute FROM t)
    ELSE floor(extract(second FROM t)) END;
END
$$;
CREATE OR REPLACE FUNCTION jet_datepart(unit text, serial double precision) RETURNS integer
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS $$ SELECT jet_datepart(unit, serial, 1) $$;
