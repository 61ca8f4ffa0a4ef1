-- Jet's functions and operators in a PostgreSQL account set, for what the
-- PostgreSQL generator writes. Each follows the rule of the function of the
-- same name on SQLite (functions/*.cpp): Null in gives Null out unless said
-- otherwise, dates are day serials since 1899-12-30, booleans -1/0. Made again
-- (CREATE OR REPLACE) whenever the account set's database is set up.

-- A day serial as a date and time of day, to the nearest second: the whole
-- part counts days, the fraction (taken without its sign) the time of day.
CREATE OR REPLACE FUNCTION jet_datetime(serial double precision) RETURNS timestamp
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS $$
  SELECT timestamp '1899-12-30' + make_interval(days => trunc(serial)::integer)
         + make_interval(secs => round(abs(serial - trunc(serial)) * 86400))
$$;

-- A date and time of day as a day serial: before 1899-12-30 the time of day
-- is counted away from zero, as the serial's fraction is read.
CREATE OR REPLACE FUNCTION jet_serial(t timestamp) RETURNS double precision
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS $$
  SELECT CASE WHEN t::date < date '1899-12-30'
              THEN (t::date - date '1899-12-30') - extract(epoch FROM t::time) / 86400
              ELSE (t::date - date '1899-12-30') + extract(epoch FROM t::time) / 86400 END
$$;

-- / : floating point; Null when dividing by zero.
CREATE OR REPLACE FUNCTION jet_div(a double precision, b double precision) RETURNS double precision
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS $$
  SELECT CASE WHEN b = 0 THEN NULL ELSE a / b END
$$;

-- \ and Mod: both operands rounded half to even to whole numbers first (round of a double
-- precision is rint here); Null
-- when dividing by zero.
CREATE OR REPLACE FUNCTION jet_intdiv(a double precision, b double precision) RETURNS bigint
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS $$
  SELECT CASE WHEN round(b) = 0 THEN NULL ELSE round(a)::bigint / round(b)::bigint END
$$;
CREATE OR REPLACE FUNCTION jet_mod(a double precision, b double precision) RETURNS bigint
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS $$
  SELECT CASE WHEN round(b) = 0 THEN NULL ELSE round(a)::bigint % round(b)::bigint END
$$;

-- CStr and the text of a value where text is needed: a date ('d') as
-- yyyy-mm-dd with the time of day when it has one, a boolean ('b') as
-- True/False, a number in at most 15 significant digits.
CREATE OR REPLACE FUNCTION jet_cstr(x double precision, kind text) RETURNS text
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE SET extra_float_digits = 0 AS $$
  SELECT CASE kind
    WHEN 'd' THEN CASE WHEN jet_datetime(x)::time = time '00:00'
                       THEN to_char(jet_datetime(x), 'YYYY-MM-DD')
                       ELSE to_char(jet_datetime(x), 'YYYY-MM-DD HH24:MI:SS') END
    WHEN 'b' THEN CASE WHEN x <> 0 THEN 'True' ELSE 'False' END
    ELSE x::text END
$$;
CREATE OR REPLACE FUNCTION jet_cstr(x bigint, kind text) RETURNS text
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS $$
  SELECT CASE kind WHEN 'b' THEN CASE WHEN x <> 0 THEN 'True' ELSE 'False' END
                   WHEN 'd' THEN jet_cstr(x::double precision, kind)
                   ELSE x::text END
$$;
CREATE OR REPLACE FUNCTION jet_cstr(x integer, kind text) RETURNS text
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS $$ SELECT jet_cstr(x::bigint, kind) $$;
CREATE OR REPLACE FUNCTION jet_cstr(x text, kind text) RETURNS text
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS $$ SELECT x $$;

-- & : the terms' texts joined, Null counting as empty text; Null only when
-- every term is Null.
CREATE OR REPLACE FUNCTION jet_concat(VARIADIC terms text[]) RETURNS text
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$
  SELECT CASE WHEN bool_and(t IS NULL) THEN NULL ELSE string_agg(coalesce(t, ''), '' ORDER BY n) END
  FROM unnest(terms) WITH ORDINALITY AS u(t, n)
$$;

-- + of texts: Null when any term is Null.
CREATE OR REPLACE FUNCTION jet_join(VARIADIC terms text[]) RETURNS text
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$
  SELECT CASE WHEN array_position(terms, NULL) IS NOT NULL THEN NULL
              ELSE array_to_string(terms, '') END
$$;

-- Year, Month, Day, Hour, Minute, Second of a day serial.
CREATE OR REPLACE FUNCTION jet_year(serial double precision) RETURNS integer
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS $$ SELECT extract(year FROM jet_datetime(serial))::integer $$;
CREATE OR REPLACE FUNCTION jet_month(serial double precision) RETURNS integer
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS $$ SELECT extract(month FROM jet_datetime(serial))::integer $$;
CREATE OR REPLACE FUNCTION jet_day(serial double precision) RETURNS integer
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS $$ SELECT extract(day FROM jet_datetime(serial))::integer $$;
CREATE OR REPLACE FUNCTION jet_hour(serial double precision) RETURNS integer
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS $$ SELECT extract(hour FROM jet_datetime(serial))::integer $$;
CREATE OR REPLACE FUNCTION jet_minute(serial double precision) RETURNS integer
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS $$ SELECT extract(minute FROM jet_datetime(serial))::integer $$;
CREATE OR REPLACE FUNCTION jet_second(serial double precision) RETURNS integer
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS $$ SELECT floor(extract(second FROM jet_datetime(serial)))::integer $$;

-- A text written into a text column of that many characters: refused, in
-- Jet's words, when it is longer.
CREATE OR REPLACE FUNCTION jet_fits(value text, size integer, name text) RETURNS text
LANGUAGE plpgsql IMMUTABLE PARALLEL SAFE AS $$
BEGIN
  IF length(value) > size THEN
    RAISE EXCEPTION USING
      MESSAGE = format('字段“%s”太小：最多容纳 %s 个字符，要写入的内容有 %s 个字符', name, size, length(value));
  END IF;
  RETURN value;
END
$$;

-- A value written into a Yes/No column: -1 or 0, never Null.
CREATE OR REPLACE FUNCTION jet_yesno(value double precision, name text) RETURNS smallint
LANGUAGE plpgsql IMMUTABLE PARALLEL SAFE AS $$
BEGIN
  IF value IS NULL THEN
    RAISE EXCEPTION USING
      MESSAGE = format('是/否字段“%s”不能为 Null：只能写入 True 或 False', name);
  END IF;
  RETURN CASE WHEN value <> 0 THEN -1 ELSE 0 END;
END
$$;

-- CDbl of a number is the number.
CREATE OR REPLACE FUNCTION jet_cdbl(x double precision) RETURNS double precision
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS $$ SELECT x $$;

-- Val: the number at the start of a text, blanks anywhere ignored, 0 when
-- there is none; &H and &O numbers as far as their digits go.
CREATE OR REPLACE FUNCTION jet_val(x text) RETURNS double precision
LANGUAGE plpgsql IMMUTABLE STRICT PARALLEL SAFE AS $$
DECLARE
  blanks_out text COLLATE "C" := translate(x COLLATE "C", E' \t\n\r', '');
  r record;
BEGIN
  IF left(blanks_out, 1) = '&' THEN
    r := jet_radix_digits(blanks_out);
    RETURN jet_radix(substring(r.digits FROM CASE WHEN r.base = 16 THEN '^[0-9a-fA-F]*'
                                                  ELSE '^[0-7]*' END), r.base);
  END IF;
  RETURN coalesce(translate(substring(blanks_out
                            FROM '^[+-]?(?:[0-9]+\.?[0-9]*|\.[0-9]+)(?:[eEdD][+-]?[0-9]+)?'),
                            'dD', 'ee')::double precision, 0);
END
$$;
CREATE OR REPLACE FUNCTION jet_val(x double precision) RETURNS double precision
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS $$ SELECT x $$;

-- DateAdd(interval, n, date): n (its whole part) years, quarters, months,
-- days, weeks, hours, minutes or seconds later; a month's end stays within
-- its month.
CREATE OR REPLACE FUNCTION jet_dateadd(unit text, n double precision, serial double precision)
RETURNS double precision
LANGUAGE plpgsql IMMUTABLE STRICT PARALLEL SAFE AS $$
DECLARE
  whole bigint := trunc(n);
  base timestamp := jet_datetime(serial);
BEGIN
  IF lower(unit) COLLATE "C" NOT IN ('yyyy', 'q', 'm', 'y', 'd', 'w', 'ww', 'h', 'n', 's')
     OR abs(n) > 4e9 THEN
    RAISE EXCEPTION USING MESSAGE = '函数 DateAdd 的参数无效';
  END IF;
  RETURN jet_serial(base + CASE lower(unit) COLLATE "C"
    WHEN 'yyyy' THEN make_interval(years => whole::integer)
    WHEN 'q' THEN make_interval(months => whole::integer * 3)
    WHEN 'm' THEN make_interval(months => whole::integer)
    WHEN 'y' THEN make_interval(days => whole::integer)
    WHEN 'd' THEN make_interval(days => whole::integer)
    WHEN 'w' THEN make_interval(days => whole::integer)
    WHEN 'ww' THEN make_interval(weeks => whole::integer)
    WHEN 'h' THEN make_interval(hours => whole::integer)
    WHEN 'n' THEN make_interval(mins => whole::integer)
    WHEN 's' THEN make_interval(secs => whole)
  END);
END
$$;
