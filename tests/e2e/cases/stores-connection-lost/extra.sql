-- The store list is read through a view that ends its own connection: the
-- connection is lost while the stores load.
ALTER TABLE store RENAME TO store_rows;
CREATE VIEW store AS
  SELECT code, description, deleted FROM store_rows WHERE pg_terminate_backend(pg_backend_pid());
