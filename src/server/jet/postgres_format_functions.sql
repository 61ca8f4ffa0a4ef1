-- Format in a PostgreSQL account set, following Format on SQLite
-- (functions/JetFormat.cpp): the named formats, date patterns (y m d h n s
-- w q c ttttt and AM/PM, with quoted text and backslashes) and number
-- patterns with their sections (jet_format_number).

-- Whether a pattern formats a date: it has date letters and no digit
-- placeholders, or the value is a date and it has no placeholders.
CREATE OR REPLACE FUNCTION jet_is_date_pattern(pattern text, kind text) RETURNS boolean
LANGUAGE plpgsql IMMUTABLE STRICT PARALLEL SAFE AS $$
DECLARE
  p text COLLATE "C" := pattern;
  c text COLLATE "C";
  i integer := 1;
  letters boolean := false;
BEGIN
  WHILE i <= length(p) LOOP
    c := substr(p, i, 1);
    IF c = '"' THEN
      EXIT WHEN position('"' IN substr(p, i + 1)) = 0;
      i := i + position('"' IN substr(p, i + 1));
    ELSIF c = '\' THEN
      i := i + 1;
    ELSIF c IN ('0', '#') THEN
      RETURN false;
    ELSIF lower(c) IN ('y', 'm', 'd', 'h', 'n', 's', 'w', 'q', 'c') THEN
      letters := true;
    END IF;
    i := i + 1;
  END LOOP;
  RETURN letters OR kind = 'd';
END
$$;

CREATE OR REPLACE FUNCTION jet_format_date(serial double precision, pattern text) RETURNS text
LANGUAGE plpgsql IMMUTABLE STRICT PARALLEL SAFE AS $$
DECLARE
  p text COLLATE "C" := pattern;
  t timestamp;
  d date;
  n integer := length(pattern);
  i integer := 1;
  j integer;
  k integer;
  c text COLLATE "C";
  letter text COLLATE "C";
  count integer;
  result text := '';
  before text := '';
  minute boolean;
  twelve boolean := p ~* '(am/pm|a/p|ampm)';
  hour integer;
  month_names text[] := ARRAY['一月', '二月', '三月', '四月', '五月', '六月', '七月', '八月',
                              '九月', '十月', '十一月', '十二月'];
  day_names text[] := ARRAY['星期日', '星期一', '星期二', '星期三', '星期四', '星期五', '星期六'];
  short_day_names text[] := ARRAY['周日', '周一', '周二', '周三', '周四', '周五', '周六'];
BEGIN
  IF NOT (serial > -657435 AND serial < 2958466) THEN
    PERFORM jet_invalid('Format');
  END IF;
  t := jet_datetime(serial);
  d := t::date;
  hour := extract(hour FROM t);
  IF twelve THEN
    hour := CASE WHEN hour % 12 = 0 THEN 12 ELSE hour % 12 END;
  END IF;
  WHILE i <= n LOOP
    c := substr(p, i, 1);
    letter := lower(c);
    IF c = '"' THEN
      j := position('"' IN substr(p, i + 1));
      IF j = 0 THEN
        result := result || substr(p, i + 1);
        i := n + 1;
      ELSE
        result := result || substr(p, i + 1, j - 1);
        i := i + j + 1;
      END IF;
    ELSIF c = '\' THEN
      result := result || substr(p, i + 1, 1);
      i := i + 2;
    ELSIF lower(substr(p, i, 5)) = 'am/pm' THEN
      result := result || CASE WHEN extract(hour FROM t) < 12 THEN substr(p, i, 2) ELSE
                              CASE WHEN c = 'A' THEN 'PM' ELSE 'pm' END END;
      before := 'a';
      i := i + 5;
    ELSIF lower(substr(p, i, 3)) = 'a/p' THEN
      result := result || CASE WHEN extract(hour FROM t) < 12 THEN c ELSE
                              CASE WHEN c = 'A' THEN 'P' ELSE 'p' END END;
      before := 'a';
      i := i + 3;
    ELSIF lower(substr(p, i, 4)) = 'ampm' THEN
      result := result || CASE WHEN extract(hour FROM t) < 12 THEN '上午' ELSE '下午' END;
      before := 'a';
      i := i + 4;
    ELSIF letter IN ('y', 'm', 'd', 'h', 'n', 's', 'w', 'q', 'c', 't') THEN
      j := i + 1;
      WHILE j <= n AND lower(substr(p, j, 1)) = letter LOOP
        j := j + 1;
      END LOOP;
      count := j - i;
      minute := false;
      IF letter = 'm' AND count <= 2 THEN
        -- After an hour, or before seconds, "m" is minutes.
        k := j;
        WHILE k <= n AND lower(substr(p, k, 1)) NOT IN ('y', 'm', 'd', 'h', 'n', 's', 'w', 'q', 'c', 'a') LOOP
          k := k + 1;
        END LOOP;
        minute := before = 'h' OR lower(substr(p, k, 1)) = 's';
      END IF;
      IF letter <> 't' OR count = 5 THEN
        before := letter;
      END IF;
      result := result || CASE
        WHEN letter = 't' AND count <> 5 THEN substr(p, i, count)
        WHEN letter = 't' THEN to_char(t, 'HH24:MI:SS')
        WHEN letter = 'y' AND count = 1 THEN extract(doy FROM d)::text
        WHEN letter = 'y' AND count = 2 THEN to_char(extract(year FROM d)::integer % 100, 'FM00')
        WHEN letter = 'y' AND count = 3 THEN to_char(extract(year FROM d)::integer % 100, 'FM00')
                                             || extract(doy FROM d)::text
        WHEN letter = 'y' THEN extract(year FROM d)::text
        WHEN letter = 'm' AND minute AND count = 1 THEN extract(minute FROM t)::text
        WHEN letter = 'm' AND minute THEN to_char(extract(minute FROM t)::integer, 'FM00')
        WHEN letter = 'm' AND count = 1 THEN extract(month FROM d)::text
        WHEN letter = 'm' AND count = 2 THEN to_char(extract(month FROM d)::integer, 'FM00')
        WHEN letter = 'm' AND count = 3 THEN extract(month FROM d)::text || '月'
        WHEN letter = 'm' THEN month_names[extract(month FROM d)::integer]
        WHEN letter = 'd' AND count = 1 THEN extract(day FROM d)::text
        WHEN letter = 'd' AND count = 2 THEN to_char(extract(day FROM d)::integer, 'FM00')
        WHEN letter = 'd' AND count = 3 THEN short_day_names[extract(dow FROM d)::integer + 1]
        WHEN letter = 'd' AND count = 4 THEN day_names[extract(dow FROM d)::integer + 1]
        WHEN letter = 'd' AND count = 5 THEN to_char(d, 'YYYY-MM-DD')
        WHEN letter = 'd' THEN format('%s年%s月%s日', extract(year FROM d), extract(month FROM d),
                                      extract(day FROM d))
        WHEN letter = 'h' AND count = 1 THEN hour::text
        WHEN letter = 'h' THEN to_char(hour, 'FM00')
        WHEN letter = 'n' AND count = 1 THEN extract(minute FROM t)::text
        WHEN letter = 'n' THEN to_char(extract(minute FROM t)::integer, 'FM00')
        WHEN letter = 's' AND count = 1 THEN floor(extract(second FROM t))::text
        WHEN letter = 's' THEN to_char(floor(extract(second FROM t))::integer, 'FM00')
        WHEN letter = 'w' AND count = 1 THEN jet_day_of_week(d, 1)::text
        WHEN letter = 'w' THEN jet_week_of_year(d, 1)::text
        WHEN letter = 'q' THEN extract(quarter FROM d)::text
        ELSE jet_cstr(serial, 'd') END;
      i := j;
    ELSE
      result := result || c;
      i := i + 1;
    END IF;
  END LOOP;
  RETURN result;
END
$$;

-- Format(x, pattern, kind): kind 'd' a date, 'b' a truth. Null gives empty text.
CREATE OR REPLACE FUNCTION jet_format(x double precision, pattern text, kind text) RETURNS text
LANGUAGE plpgsql IMMUTABLE PARALLEL SAFE SET extra_float_digits = 0 AS $$
DECLARE
  name text COLLATE "C" := lower(btrim(coalesce(pattern, '') COLLATE "C"));
BEGIN
  IF x IS NULL THEN
    RETURN '';
  END IF;
  RETURN CASE
    WHEN name = '' THEN jet_cstr(x, coalesce(kind, ''))
    WHEN name = 'general date' THEN jet_cstr(x, 'd')
    WHEN name = 'general number' THEN jet_cstr(x, '')
    WHEN name = 'currency' THEN jet_format_number(x, '¥#,##0.00')
    WHEN name = 'fixed' THEN jet_format_number(x, '0.00')
    WHEN name = 'percent' THEN jet_format_number(x, '0.00%')
    WHEN name = 'scientific' THEN jet_format_number(x, '0.00E+00')
    WHEN name = 'standard' THEN jet_format_number(x, '#,##0.00')
    WHEN name = 'yes/no' THEN CASE WHEN x <> 0 THEN 'Yes' ELSE 'No' END
    WHEN name = 'true/false' THEN CASE WHEN x <> 0 THEN 'True' ELSE 'False' END
    WHEN name = 'on/off' THEN CASE WHEN x <> 0 THEN 'On' ELSE 'Off' END
    WHEN name = 'long date' THEN jet_format_date(x, 'yyyy年m月d日')
    WHEN name = 'short date' THEN jet_format_date(x, 'yyyy-mm-dd')
    WHEN name = 'long time' THEN jet_format_date(x, 'hh:nn:ss')
    WHEN name = 'short time' THEN jet_format_date(x, 'hh:nn')
    WHEN jet_is_date_pattern(pattern, coalesce(kind, '')) THEN jet_format_date(x, pattern)
    ELSE jet_format_number(x, pattern) END;
END
$$;

-- Format of a text: one that reads as a number or a date is formatted as
-- one, other text comes back unchanged.
CREATE OR REPLACE FUNCTION jet_format(x text, pattern text, kind text) RETURNS text
LANGUAGE plpgsql IMMUTABLE PARALLEL SAFE AS $$
DECLARE
  name text COLLATE "C" := lower(btrim(coalesce(pattern, '') COLLATE "C"));
  v double precision;
BEGIN
  IF x IS NULL THEN
    RETURN '';
  END IF;
  IF name IN ('', 'general date') THEN
    RETURN x;
  END IF;
  IF name IN ('long date', 'short date', 'long time', 'short time')
     OR jet_is_date_pattern(pattern, '') THEN
    v := jet_date_or_null(x);
    RETURN CASE WHEN v IS NULL THEN x ELSE jet_format(v, pattern, 'd') END;
  END IF;
  v := jet_number_or_null(x);
  RETURN CASE WHEN v IS NULL THEN x ELSE jet_format(v, pattern, '') END;
END
$$;

-- A pattern cut at its ";" (not inside quotes or after a backslash).
CREATE OR REPLACE FUNCTION jet_format_sections(pattern text) RETURNS text[]
LANGUAGE plpgsql IMMUTABLE STRICT PARALLEL SAFE AS $$
DECLARE
  p text COLLATE "C" := pattern;
  c text COLLATE "C";
  i integer := 1;
  j integer;
  current text := '';
  sections text[] := '{}';
BEGIN
  WHILE i <= length(p) LOOP
    c := substr(p, i, 1);
    IF c = '"' THEN
      j := position('"' IN substr(p, i + 1));
      j := CASE WHEN j = 0 THEN length(p) - i + 1 ELSE j + 1 END;
      current := current || substr(p, i, j);
      i := i + j;
    ELSIF c = '\' AND i < length(p) THEN
      current := current || substr(p, i, 2);
      i := i + 2;
    ELSIF c = ';' THEN
      sections := sections || current;
      current := '';
      i := i + 1;
    ELSE
      current := current || c;
      i := i + 1;
    END IF;
  END LOOP;
  RETURN sections || current;
END
$$;

-- One section of a number pattern applied to a number: "0" shows its
-- digit always, "#" only a significant one; a comma between whole-number
-- digits groups thousands, one after the last of them divides by a
-- thousand; "%" multiplies by a hundred; quoted text, text after a backslash
-- and other characters stand as they are; "E+" or "E-" with placeholders
-- writes an exponent. The number's 15 significant digits are rounded to the
-- section's fraction digits, halves away from zero; a negative number that
-- rounds to zero loses its minus.
CREATE OR REPLACE FUNCTION jet_format_section(x double precision, section text, with_minus boolean)
RETURNS text
LANGUAGE plpgsql IMMUTABLE STRICT PARALLEL SAFE AS $$
DECLARE
  s text COLLATE "C" := section;
  n integer := length(section);
  -- L literal, P percent, W whole digit, F fraction digit, . point, , comma,
  -- E exponent (zeros: "E+"), X exponent digit
  kinds text[] := '{}';
  texts text[] := '{}';
  zeros boolean[] := '{}';
  c text COLLATE "C";
  i integer := 1;
  j integer;
  k integer;
  after_point boolean := false;
  after_exponent boolean := false;
  scientific boolean := false;
  exponent_zeros integer := 0;
  exponent integer := 0;
  whole_slots integer;
  magnitude numeric;
  whole_digits integer := 0;
  first_zero integer := -1;
  fraction_digits integer := 0;
  shown_fraction integer := 0;
  shift integer := 0;
  pending_commas integer := 0;
  grouping boolean := false;
  shown_whole integer;
  rounded numeric;
  whole text;
  fraction text;
  is_zero boolean;
  whole_index integer := 0;
  fraction_index integer := 0;
  result text := '';
BEGIN
  -- The pieces of the section, in order.
  WHILE i <= n LOOP
    c := substr(s, i, 1);
    IF c = '"' THEN
      j := position('"' IN substr(s, i + 1));
      j := CASE WHEN j = 0 THEN n - i ELSE j - 1 END;
      kinds := kinds || 'L'::text; texts := texts || substr(s, i + 1, j); zeros := zeros || false;
      i := i + j + 2;
    ELSIF c = '\' THEN
      IF i < n THEN
        kinds := kinds || 'L'::text; texts := texts || substr(s, i + 1, 1); zeros := zeros || false;
      END IF;
      i := i + 2;
    ELSIF c IN ('0', '#') THEN
      kinds := kinds || CASE WHEN after_exponent THEN 'X' WHEN after_point THEN 'F' ELSE 'W' END;
      texts := texts || c;
      zeros := zeros || (c = '0');
      i := i + 1;
    ELSIF c = '.' AND NOT after_point AND NOT after_exponent THEN
      kinds := kinds || '.'::text; texts := texts || c; zeros := zeros || false;
      after_point := true;
      i := i + 1;
    ELSIF c = ',' AND NOT after_point AND NOT after_exponent THEN
      kinds := kinds || ','::text; texts := texts || c; zeros := zeros || false;
      i := i + 1;
    ELSIF c = '%' THEN
      kinds := kinds || 'P'::text; texts := texts || c; zeros := zeros || false;
      i := i + 1;
    ELSIF c IN ('E', 'e') AND NOT after_exponent AND substr(s, i + 1, 1) IN ('+', '-') THEN
      kinds := kinds || 'E'::text; texts := texts || c; zeros := zeros || (substr(s, i + 1, 1) = '+');
      after_exponent := true;
      i := i + 2;
    ELSE
      j := i + 1;
      WHILE j <= n AND substr(s, j, 1) NOT IN ('"', '\', '0', '#', '.', ',', '%', 'E', 'e') LOOP
        j := j + 1;
      END LOOP;
      kinds := kinds || 'L'::text; texts := texts || substr(s, i, j - i); zeros := zeros || false;
      i := j;
    END IF;
  END LOOP;
  -- Its shape.
  FOR k IN 1 .. coalesce(array_length(kinds, 1), 0) LOOP
    IF kinds[k] = 'W' THEN
      grouping := grouping OR pending_commas > 0;
      pending_commas := 0;
      IF zeros[k] AND first_zero < 0 THEN
        first_zero := whole_digits;
      END IF;
      whole_digits := whole_digits + 1;
    ELSIF kinds[k] = ',' AND whole_digits > 0 THEN
      pending_commas := pending_commas + 1;
    ELSIF kinds[k] = 'F' THEN
      fraction_digits := fraction_digits + 1;
      IF zeros[k] THEN
        shown_fraction := fraction_digits;
      END IF;
    ELSIF kinds[k] = 'P' THEN
      shift := shift + 2;
    ELSIF kinds[k] = 'E' THEN
      scientific := true;
    ELSIF kinds[k] = 'X' AND zeros[k] THEN
      exponent_zeros := exponent_zeros + 1;
    END IF;
  END LOOP;
  shift := shift - 3 * pending_commas;
  shown_whole := CASE WHEN first_zero < 0 THEN 0 ELSE whole_digits - first_zero END;
  -- The digits.
  magnitude := abs(x)::numeric;
  IF scientific AND magnitude <> 0 THEN
    -- The exponent that leaves as many whole digits as the section has places.
    whole_slots := greatest(whole_digits, 1);
    exponent := floor(log(magnitude));
    IF magnitude >= power(10::numeric, exponent + 1) THEN
      exponent := exponent + 1;
    ELSIF magnitude < power(10::numeric, exponent) THEN
      exponent := exponent - 1;
    END IF;
    exponent := exponent + shift - (whole_slots - 1);
    rounded := round(magnitude * power(10::numeric, shift - exponent), fraction_digits);
    IF length(ltrim(trunc(rounded)::text, '0')) > whole_slots THEN
      exponent := exponent + 1;
      rounded := round(magnitude * power(10::numeric, shift - exponent), fraction_digits);
    END IF;
  ELSE
    rounded := round(magnitude * power(10::numeric, CASE WHEN scientific THEN 0 ELSE shift END),
                     fraction_digits);
  END IF;
  is_zero := rounded = 0;
  whole := ltrim(trunc(rounded)::text, '0');
  whole := lpad(whole, greatest(length(whole), shown_whole), '0');
  fraction := CASE WHEN fraction_digits = 0 THEN ''
                   ELSE rpad(split_part(rounded::text, '.', 2), fraction_digits, '0') END;
  WHILE length(fraction) > shown_fraction AND right(fraction, 1) = '0' LOOP
    fraction := left(fraction, length(fraction) - 1);
  END LOOP;
  -- The pieces written with them.
  FOR k IN 1 .. coalesce(array_length(kinds, 1), 0) LOOP
    IF kinds[k] = 'L' THEN
      result := result || texts[k];
    ELSIF kinds[k] = 'P' THEN
      result := result || '%';
    ELSIF kinds[k] = ',' THEN
      IF whole_index = 0 THEN
        result := result || ',';
      END IF;
    ELSIF kinds[k] = 'F' THEN
      IF fraction_index < length(fraction) THEN
        result := result || substr(fraction, fraction_index + 1, 1);
      END IF;
      fraction_index := fraction_index + 1;
    ELSIF kinds[k] = 'W' OR (kinds[k] = '.' AND whole_digits = 0) THEN
      -- The first whole placeholder (or the point, when there is none)
      -- takes every digit the others have no room for.
      IF whole_index = 0 OR kinds[k] = '.' THEN
        FOR j IN 0 .. CASE WHEN kinds[k] = '.' THEN length(whole) - 1
                           ELSE length(whole) - whole_digits END LOOP
          result := result || substr(whole, j + 1, 1)
                    || CASE WHEN grouping AND length(whole) - 1 - j > 0
                                 AND (length(whole) - 1 - j) % 3 = 0 THEN ',' ELSE '' END;
        END LOOP;
      ELSE
        j := length(whole) - whole_digits + whole_index;
        IF j >= 0 THEN
          result := result || substr(whole, j + 1, 1)
                    || CASE WHEN grouping AND length(whole) - 1 - j > 0
                                 AND (length(whole) - 1 - j) % 3 = 0 THEN ',' ELSE '' END;
        END IF;
      END IF;
      IF kinds[k] = 'W' THEN
        whole_index := whole_index + 1;
      ELSE
        result := result || '.';
      END IF;
    ELSIF kinds[k] = '.' THEN
      result := result || '.';
    ELSIF kinds[k] = 'E' THEN
      result := result || texts[k]
                || CASE WHEN exponent < 0 THEN '-' WHEN zeros[k] THEN '+' ELSE '' END
                || CASE WHEN length(abs(exponent)::text) >= exponent_zeros THEN abs(exponent)::text
                        ELSE lpad(abs(exponent)::text, exponent_zeros, '0') END;
    END IF;
  END LOOP;
  IF with_minus AND x < 0 AND NOT is_zero THEN
    result := '-' || result;
  END IF;
  RETURN result;
END
$$;

-- A number with a number pattern: its sections are for positive numbers,
-- negative ones and zero.
CREATE OR REPLACE FUNCTION jet_format_number(x double precision, pattern text) RETURNS text
LANGUAGE plpgsql IMMUTABLE STRICT PARALLEL SAFE SET extra_float_digits = 0 AS $$
DECLARE
  sections text[] := jet_format_sections(pattern);
BEGIN
  IF x < 0 AND array_length(sections, 1) >= 2 AND sections[2] <> '' THEN
    RETURN jet_format_section(x, sections[2], false);
  END IF;
  IF x = 0 AND array_length(sections, 1) >= 3 AND sections[3] <> '' THEN
    RETURN jet_format_section(x, sections[3], false);
  END IF;
  IF sections[1] = '' THEN
    RETURN jet_cstr(x, '');
  END IF;
  RETURN jet_format_section(x, sections[1], true);
END
$$;
