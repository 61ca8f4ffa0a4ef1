-- Jet's text functions in a PostgreSQL account set, each following the
-- function of the same name on SQLite (functions/TextFunctions.cpp). They
-- count characters as code points, as PostgreSQL does in a UTF-8 database;
-- "without regard to case" folds the ASCII letters only. Texts are searched
-- and compared byte by byte (collation "C"): the columns' own collation is
-- nondeterministic, which PostgreSQL refuses for searches.

-- The longest text a function builds, as on SQLite.
CREATE OR REPLACE FUNCTION jet_checked_length(n bigint) RETURNS bigint
LANGUAGE plpgsql IMMUTABLE STRICT PARALLEL SAFE AS $$
BEGIN
  IF n > 16777216 THEN
    RAISE EXCEPTION USING MESSAGE = '文本太长：一个文本值最多 16777216 个字符';
  END IF;
  RETURN n;
END
$$;

CREATE OR REPLACE FUNCTION jet_fold(s text) RETURNS text
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS $$
  SELECT translate(s COLLATE "C", 'ABCDEFGHIJKLMNOPQRSTUVWXYZ', 'abcdefghijklmnopqrstuvwxyz')
$$;

CREATE OR REPLACE FUNCTION jet_left(s text, n double precision) RETURNS text
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS $$ SELECT left(s, jet_length(n, 'Left')) $$;
CREATE OR REPLACE FUNCTION jet_right(s text, n double precision) RETURNS text
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS $$ SELECT right(s, jet_length(n, 'Right')) $$;

CREATE OR REPLACE FUNCTION jet_mid(s text, start double precision, n double precision) RETURNS text
LANGUAGE plpgsql IMMUTABLE STRICT PARALLEL SAFE AS $$
DECLARE
  first bigint := jet_whole(start, 'Mid', -2147483648, 2147483647);
  count integer := jet_length(n, 'Mid');
BEGIN
  IF first < 1 THEN
    PERFORM jet_invalid('Mid');
  END IF;
  RETURN substr(s, first::integer, count);
END
$$;
CREATE OR REPLACE FUNCTION jet_mid(s text, start double precision) RETURNS text
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS $$ SELECT jet_mid(s, start, 2147483647) $$;

CREATE OR REPLACE FUNCTION jet_len(s text) RETURNS integer
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS $$ SELECT length(s) $$;

-- Trim, LTrim and RTrim take off spaces only (not tabs).
CREATE OR REPLACE FUNCTION jet_trim(s text) RETURNS text
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS $$ SELECT btrim(s, ' ') $$;
CREATE OR REPLACE FUNCTION jet_ltrim(s text) RETURNS text
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS $$ SELECT ltrim(s, ' ') $$;
CREATE OR REPLACE FUNCTION jet_rtrim(s text) RETURNS text
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS $$ SELECT rtrim(s, ' ') $$;

-- UCase and LCase map character by character ("ß" stays "ß").
CREATE OR REPLACE FUNCTION jet_ucase(s text) RETURNS text
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS $$ SELECT upper(s COLLATE "C.utf8") $$;
CREATE OR REPLACE FUNCTION jet_lcase(s text) RETURNS text
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS $$ SELECT lower(s COLLATE "C.utf8") $$;

-- The compare argument of InStr and StrComp: 0 binary; 1, 2 and -1 without
-- regard to case.
CREATE OR REPLACE FUNCTION jet_caseless(mode double precision, function_name text) RETURNS boolean
LANGUAGE plpgsql IMMUTABLE STRICT PARALLEL SAFE AS $$
DECLARE
  m bigint := jet_whole(mode, function_name, -2147483648, 2147483647);
BEGIN
  IF m = 0 THEN
    RETURN false;
  END IF;
  IF m NOT IN (1, 2, -1) THEN
    PERFORM jet_invalid(function_name);
  END IF;
  RETURN true;
END
$$;

CREATE OR REPLACE FUNCTION jet_instr(start double precision, s1 text, s2 text, mode double precision)
RETURNS integer
LANGUAGE plpgsql IMMUTABLE STRICT PARALLEL SAFE AS $$
DECLARE
  first bigint := jet_whole(start, 'InStr', -2147483648, 2147483647);
  caseless boolean := jet_caseless(mode, 'InStr');
  haystack text COLLATE "C" := s1;
  needle text COLLATE "C" := s2;
  found integer;
BEGIN
  IF first < 1 THEN
    PERFORM jet_invalid('InStr');
  END IF;
  IF haystack = '' THEN
    RETURN 0;
  END IF;
  IF needle = '' THEN
    RETURN CASE WHEN first <= length(haystack) THEN first ELSE 0 END;
  END IF;
  IF first > length(haystack) THEN
    RETURN 0;
  END IF;
  IF caseless THEN
    haystack := jet_fold(haystack);
    needle := jet_fold(needle);
  END IF;
  found := strpos(substr(haystack, first::integer), needle);
  RETURN CASE WHEN found = 0 THEN 0 ELSE found + first - 1 END;
END
$$;
CREATE OR REPLACE FUNCTION jet_instr(start double precision, s1 text, s2 text) RETURNS integer
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS $$ SELECT jet_instr(start, s1, s2, 1) $$;
CREATE OR REPLACE FUNCTION jet_instr(s1 text, s2 text) RETURNS integer
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS $$ SELECT jet_instr(1, s1, s2, 1) $$;

CREATE OR REPLACE FUNCTION jet_space(n double precision) RETURNS text
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS $$
  SELECT repeat(' ', jet_checked_length(jet_length(n, 'Space'))::integer)
$$;

-- String(n, ch): ch a character code (a code point) or a text whose first
-- character is repeated.
CREATE OR REPLACE FUNCTION jet_code_point(code double precision, function_name text) RETURNS text
LANGUAGE plpgsql IMMUTABLE STRICT PARALLEL SAFE AS $$
DECLARE
  c bigint := jet_whole(code, function_name, -2147483648, 2147483647);
BEGIN
  IF c < 0 OR c > 1114111 OR (c >= 55296 AND c <= 57343) THEN
    PERFORM jet_invalid(function_name);
  END IF;
  -- chr(0) is refused by PostgreSQL: a text there holds no NUL character.
  IF c = 0 THEN
    RAISE EXCEPTION USING MESSAGE = format('函数 %s 的参数无效：PostgreSQL 帐套的文本不能含字符 0', function_name);
  END IF;
  RETURN chr(c::integer);
END
$$;
CREATE OR REPLACE FUNCTION jet_string(n double precision, code double precision) RETURNS text
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS $$
  SELECT repeat(jet_code_point(code, 'String'), jet_checked_length(jet_length(n, 'String'))::integer)
$$;
CREATE OR REPLACE FUNCTION jet_string(n double precision, ch text) RETURNS text
LANGUAGE plpgsql IMMUTABLE STRICT PARALLEL SAFE AS $$
DECLARE
  count integer := jet_length(n, 'String');
BEGIN
  IF ch = '' THEN
    PERFORM jet_invalid('String');
  END IF;
  RETURN repeat(left(ch, 1), jet_checked_length(count)::integer);
END
$$;

-- Replace(s, find, with): every occurrence, found without regard to case.
CREATE OR REPLACE FUNCTION jet_replace(s text, find text, replacement text) RETURNS text
LANGUAGE plpgsql IMMUTABLE STRICT PARALLEL SAFE AS $$
DECLARE
  original text COLLATE "C" := s;
  folded text COLLATE "C" := jet_fold(s);
  target text COLLATE "C" := jet_fold(find);
  result text := '';
  position_from integer := 1;
  found integer;
BEGIN
  IF find = '' THEN
    RETURN s;
  END IF;
  LOOP
    found := strpos(substr(folded, position_from), target);
    EXIT WHEN found = 0;
    result := result || substr(original, position_from, found - 1) || replacement;
    PERFORM jet_checked_length(length(result));
    position_from := position_from + found - 1 + length(target);
  END LOOP;
  RETURN result || substr(original, position_from);
END
$$;

CREATE OR REPLACE FUNCTION jet_strcomp(a text, b text, mode double precision) RETURNS integer
LANGUAGE plpgsql IMMUTABLE STRICT PARALLEL SAFE AS $$
DECLARE
  x text COLLATE "C" := a;
  y text COLLATE "C" := b;
BEGIN
  IF jet_caseless(mode, 'StrComp') THEN
    x := jet_fold(x);
    y := jet_fold(y);
  END IF;
  RETURN CASE WHEN x < y THEN -1 WHEN x > y THEN 1 ELSE 0 END;
END
$$;
CREATE OR REPLACE FUNCTION jet_strcomp(a text, b text) RETURNS integer
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS $$ SELECT jet_strcomp(a, b, 1) $$;

-- Asc and Chr use code points.
CREATE OR REPLACE FUNCTION jet_asc(s text) RETURNS integer
LANGUAGE plpgsql IMMUTABLE STRICT PARALLEL SAFE AS $$
BEGIN
  IF s = '' THEN
    PERFORM jet_invalid('Asc');
  END IF;
  RETURN ascii(s);
END
$$;
CREATE OR REPLACE FUNCTION jet_chr(code double precision) RETURNS text
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE AS $$ SELECT jet_code_point(code, 'Chr') $$;
