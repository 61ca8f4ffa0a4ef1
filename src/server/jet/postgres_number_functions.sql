-- Jet's number and conversion functions in a PostgreSQL account set, each
-- following the function of the same name on SQLite (functions/*.cpp). The
-- generator hands each argument on in the type the function takes
-- (PostgresFunctionCalls.cpp): jet_number reads a text where a number is
-- wanted, jet_date_of a text where a date is.

-- A call Jet refuses: "函数 Left 的参数无效".
CREATE OR REPLACE FUNCTION jet_invalid(function_name text) RETURNS void
LANGUAGE plpgsql IMMUTABLE PARALLEL SAFE AS $$
BEGIN
  RAISE EXCEPTION USING MESSAGE = format('函数 %s 的参数无效', function_name);
END
$$;

-- The value of the digits of an &H (base 16) or &O (base 8) number: up to
-- four hexadecimal digits make a 16-bit integer, more a 32-bit one, so
-- &HFFFF is -1; beyond 32 bits, "溢出".
CREATE OR REPLACE FUNCTION jet_radix(digits text, base integer) RETURNS double precision
LANGUAGE plpgsql IMMUTABLE STRICT PARALLEL SAFE AS $$
DECLARE
  d text COLLATE "C" := lower(digits COLLATE "C");
  v numeric := 0;
  i integer;
BEGIN
  FOR i IN 1 .. length(d) LOOP
    v := v * base + position(substr(d, i, 1) IN '0123456789abcdef') - 1;
    IF v > 4294967295 THEN
      RAISE EXCEPTION USING MESSAGE = '溢出';
    END IF;
  END LOOP;
  IF v <= 65535 THEN
    RETURN CASE WHEN v >= 32768 THEN v - 65536 ELSE v END;
  END IF;
  RETURN CASE WHEN v >= 2147483648 THEN v - 4294967296 ELSE v END;
END
$$;

-- The digits an &H, &O or & number starts with, and its base.
CREATE OR REPLACE FUNCTION jet_radix_digits(s text, OUT digits text, OUT base integer)
LANGUAGE plpgsql IMMUTABLE STRICT PARALLEL SAFE AS $$
DECLARE
  rest text COLLATE "C" := substr(s COLLATE "C", 2);
BEGIN
  base := 8;
  IF lower(left(rest, 1)) = 'h' THEN
    base := 16;
    rest := substr(rest, 2);
  ELSIF lower(left(rest, 1)) = 'o' THEN
    rest := substr(rest, 2);
  END IF;
  digits := rest;
END
$$;

-- A number in a text as Jet reads it: blanks around it, a sign, a yuan sign,
-- thousands separators after the first digit, a decimal point, an exponent
-- (E or D), or an &H or &O number; Null when the text is no number.
CREATE OR REPLACE FUNCTION jet_number_or_null(x text) RETURNS double precision
LANGUAGE plpgsql IMMUTABLE STRICT PARALLEL SAFE AS $$
DECLARE
  s text COLLATE "C" := btrim(x COLLATE "C", E' \t\n\r');
  m text[] COLLATE "C";
  r record;
BEGIN
  IF left(s, 1) = '&' THEN
    r := jet_radix_digits(s);
    IF r.digits = '' OR (r.base = 16 AND r.digits !~* '^[0-9a-f]+$')
       OR (r.base = 8 AND r.digits !~ '^[0-7]+$') THEN
      RETURN NULL;
    END IF;
    RETURN jet_radix(r.digits, r.base);
  END IF;
  m := regexp_match(s, '^([+-]?)[¥￥]?((?:[0-9][0-9,]*)?)(\.[0-9]*)?([eEdD][+-]?[0-9]+)?$');
  IF m IS NULL OR (m[2] = '' AND coalesce(m[3], '.') = '.') THEN
    RETURN NULL;
  END IF;
  BEGIN
    RETURN (m[1] || coalesce(nullif(replace(m[2], ',', ''), ''), '0') || coalesce(m[3], '')
            || coalesce(translate(m[4], 'dD', 'ee'), ''))::double precision;
  EXCEPTION WHEN numeric_value_out_of_range THEN
    RAISE EXCEPTION USING MESSAGE = '溢出';
  END;
END
$$;

-- A text where a number is wanted: refused in the function's name when it
-- is no number.
CREATE OR REPLACE FUNCTION jet_number(x text, function_name text) RETURNS double precision
LANGUAGE plpgsql IMMUTABLE PARALLEL SAFE AS $$
DECLARE
  v double precision;
BEGIN
  IF x IS NULL THEN
    RETURN NULL;
  END IF;
  v := jet_number_or_null(x);
  IF v IS NULL THEN
    PERFORM jet_invalid(function_name);
  END IF;
  RETURN v;
END
$$;

-- A whole number as Jet takes one: rounded half to even, "溢出" outside
-- [low, high].
CREATE OR REPLACE FUNCTION jet_whole(x double precision, function_name text,
                                     low bigint, high bigint) RETURNS bigint
LANGUAGE plpgsql IMMUTABLE STRICT PARALLEL SAFE AS $$
DECLARE
  r double precision := round(x); -- rint: halves to even
BEGIN
  IF NOT (r >= low AND r <= high) THEN
    RAISE EXCEPTION USING MESSAGE = '溢出';
  END IF;
  RETURN r::bigint;
END
$$;

-- A count of characters: a whole number, not negative.
CREATE OR REPLACE FUNCTION jet_length(x double precision, function_name text) RETURNS integer
LANGUAGE plpgsql IMMUTABLE STRICT PARALLEL SAFE AS $$
DECLARE
  n bigint := jet_whole(x, function_name, -2147483648, 2147483647);
BEGIN
  IF n < 0 THEN
    PERFORM jet_invalid(function_name);
  END IF;
  RETURN n;
END
$$;

-- A text added to a number by +: read as a number, else "类型不匹配" as
-- Jet's operators say.
CREATE OR REPLACE FUNCTION jet_operand(x text) RETURNS double precision
LANGUAGE plpgsql IMMUTABLE STRICT PARALLEL SAFE AS $$
DECLARE
  v double precision := jet_number_or_null(x);
BEGIN
  IF v IS NULL THEN
    RAISE EXCEPTION USING MESSAGE = '类型不匹配';
  END IF;
  RETURN v;
END
$$;

CREATE OR REPLACE FUNCTION jet_cdbl(x text) RETURNS double precision
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT jet_number(x, 'CDbl') $$;

-- Int and Fix: the whole part, down and towards zero.
CREATE OR REPLACE FUNCTION jet_int(x double precision) RETURNS double precision
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS $$ SELECT floor(x) $$;
CREATE OR REPLACE FUNCTION jet_fix(x double precision) RETURNS double precision
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS $$ SELECT trunc(x) $$;

-- x rounded to so many decimals, halves to even, decided on the number's 15
-- significant digits (a double precision becomes a numeric of those digits),
-- so Round(2.675, 2) is 2.68.
CREATE OR REPLACE FUNCTION jet_round_even(x double precision, places integer) RETURNS double precision
LANGUAGE plpgsql IMMUTABLE STRICT PARALLEL SAFE AS $$
DECLARE
  scaled numeric := x::numeric * power(10::numeric, places);
  whole numeric := trunc(scaled);
BEGIN
  IF abs(scaled - whole) = 0.5 THEN
    IF whole % 2 <> 0 THEN
      whole := whole + sign(scaled);
    END IF;
  ELSE
    whole := round(scaled);
  END IF;
  RETURN (whole / power(10::numeric, places))::double precision;
END
$$;

CREATE OR REPLACE FUNCTION jet_round(x double precision, places double precision) RETURNS double precision
LANGUAGE plpgsql IMMUTABLE STRICT PARALLEL SAFE AS $$
DECLARE
  p bigint := jet_whole(places, 'Round', -2147483648, 2147483647);
BEGIN
  IF p < 0 OR p > 28 THEN
    PERFORM jet_invalid('Round');
  END IF;
  RETURN jet_round_even(x, p::integer);
END
$$;
CREATE OR REPLACE FUNCTION jet_round(x double precision) RETURNS double precision
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS $$ SELECT jet_round(x, 0) $$;

CREATE OR REPLACE FUNCTION jet_sgn(x double precision) RETURNS integer
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS $$ SELECT sign(x)::integer $$;

CREATE OR REPLACE FUNCTION jet_sqr(x double precision) RETURNS double precision
LANGUAGE plpgsql IMMUTABLE STRICT PARALLEL SAFE AS $$
BEGIN
  IF x < 0 THEN
    PERFORM jet_invalid('Sqr');
  END IF;
  RETURN sqrt(x);
END
$$;

CREATE OR REPLACE FUNCTION jet_exp(x double precision) RETURNS double precision
LANGUAGE plpgsql IMMUTABLE STRICT PARALLEL SAFE AS $$
BEGIN
  RETURN exp(x);
EXCEPTION WHEN numeric_value_out_of_range THEN
  RAISE EXCEPTION USING MESSAGE = '溢出';
END
$$;

CREATE OR REPLACE FUNCTION jet_log(x double precision) RETURNS double precision
LANGUAGE plpgsql IMMUTABLE STRICT PARALLEL SAFE AS $$
BEGIN
  IF x <= 0 THEN
    PERFORM jet_invalid('Log');
  END IF;
  RETURN ln(x);
END
$$;

-- ^ : a negative base with a fractional exponent has no real value; a power
-- too large overflows.
CREATE OR REPLACE FUNCTION jet_pow(a double precision, b double precision) RETURNS double precision
LANGUAGE plpgsql IMMUTABLE STRICT PARALLEL SAFE AS $$
BEGIN
  IF a < 0 AND b <> trunc(b) THEN
    RAISE EXCEPTION USING MESSAGE = '乘方运算无解：负数的非整数次方';
  END IF;
  IF a = 0 AND b < 0 THEN
    RAISE EXCEPTION USING MESSAGE = '溢出';
  END IF;
  RETURN power(a, b);
EXCEPTION WHEN numeric_value_out_of_range THEN
  RAISE EXCEPTION USING MESSAGE = '溢出';
END
$$;

-- CSng: the number to about seven significant digits, as the Double nearest
-- to those digits.
CREATE OR REPLACE FUNCTION jet_csng(x double precision) RETURNS double precision
LANGUAGE plpgsql IMMUTABLE STRICT PARALLEL SAFE AS $$
BEGIN
  IF abs(x) > 3.4028234663852886e38 THEN
    RAISE EXCEPTION USING MESSAGE = '溢出';
  END IF;
  IF x = 0 THEN
    RETURN 0;
  END IF;
  RETURN btrim(to_char(x, '9.999999EEEE'))::double precision;
END
$$;

CREATE OR REPLACE FUNCTION jet_clng(x double precision) RETURNS bigint
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS $$ SELECT jet_whole(x, 'CLng', -2147483648, 2147483647) $$;
CREATE OR REPLACE FUNCTION jet_cint(x double precision) RETURNS bigint
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS $$ SELECT jet_whole(x, 'CInt', -32768, 32767) $$;

-- Currency: four decimals, halves to even.
CREATE OR REPLACE FUNCTION jet_ccur(x double precision) RETURNS double precision
LANGUAGE plpgsql IMMUTABLE STRICT PARALLEL SAFE AS $$
BEGIN
  IF abs(x) > 922337203685477.5807 THEN
    RAISE EXCEPTION USING MESSAGE = '溢出';
  END IF;
  RETURN jet_round_even(x, 4);
END
$$;

CREATE OR REPLACE FUNCTION jet_cbool(x double precision) RETURNS integer
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS $$ SELECT CASE WHEN x <> 0 THEN -1 ELSE 0 END $$;
CREATE OR REPLACE FUNCTION jet_cbool(x text) RETURNS integer
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS $$
  SELECT CASE lower(btrim(x COLLATE "C"))
    WHEN 'true' THEN -1
    WHEN 'false' THEN 0
    ELSE jet_cbool(jet_number(x, 'CBool')) END
$$;

-- Str: a number's text, with a blank where a minus would stand.
CREATE OR REPLACE FUNCTION jet_str(x double precision) RETURNS text
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS $$
  SELECT CASE WHEN x >= 0 THEN ' ' ELSE '' END || jet_cstr(x, '')
$$;

-- IsNumeric: a number, or a text that reads as one; Null is not.
CREATE OR REPLACE FUNCTION jet_isnumeric(x double precision) RETURNS integer
LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT CASE WHEN x IS NULL THEN 0 ELSE -1 END $$;
CREATE OR REPLACE FUNCTION jet_isnumeric(x text) RETURNS integer
LANGUAGE plpgsql IMMUTABLE PARALLEL SAFE AS $$
BEGIN
  RETURN CASE WHEN jet_number_or_null(x) IS NULL THEN 0 ELSE -1 END;
EXCEPTION WHEN OTHERS THEN
  RETURN 0; -- too large to be a number
END
$$;
