-- Sales enough for a file larger than the 64 KiB file system.
CREATE TABLE store (code varchar(10) PRIMARY KEY, description varchar(60) NOT NULL, deleted integer DEFAULT 0);
INSERT INTO store VALUES ('001', 'Loja São João', 0);
CREATE TABLE sale (id integer PRIMARY KEY, store_code varchar(10) NOT NULL, sale_date date NOT NULL,
  product varchar(40) NOT NULL, qty integer NOT NULL);
WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < 20000)
INSERT INTO sale SELECT x, '001', '2026-01-02', 'Produto número ' || x, x FROM n;
