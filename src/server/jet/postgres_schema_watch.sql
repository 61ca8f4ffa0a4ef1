-- How a server learns that the tables changed, through whichever server or
-- connection changed them: every DDL statement counts up one row (kept out
-- of the account set's own schema), read once before each statement. The
-- count is written in the DDL's transaction, so another connection sees it
-- exactly when it sees the change. Making an event trigger takes a
-- superuser; without one the server reads the catalogue instead.
CREATE SCHEMA IF NOT EXISTS jet;
CREATE TABLE IF NOT EXISTS jet.schema_generation (n bigint NOT NULL);
INSERT INTO jet.schema_generation (n)
  SELECT 0 WHERE NOT EXISTS (SELECT 1 FROM jet.schema_generation);

CREATE OR REPLACE FUNCTION jet.schema_changed() RETURNS event_trigger
LANGUAGE plpgsql AS $$
BEGIN
  UPDATE jet.schema_generation SET n = n + 1;
EXCEPTION WHEN undefined_table OR invalid_schema_name THEN
  NULL; -- never stand in the way of a change because the count is gone
END
$$;

DO $$
BEGIN
  IF NOT EXISTS (SELECT 1 FROM pg_event_trigger WHERE evtname = 'jet_schema_changed') THEN
    CREATE EVENT TRIGGER jet_schema_changed ON ddl_command_end
      EXECUTE FUNCTION jet.schema_changed();
  END IF;
EXCEPTION WHEN insufficient_privilege THEN
  NULL;
END
$$;
