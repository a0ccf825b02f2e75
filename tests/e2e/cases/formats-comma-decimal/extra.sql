-- Prices whose dates and exact numbers the SQLite driver hands over as text.
CREATE TABLE price (
  id         integer PRIMARY KEY,
  store_code varchar(10) NOT NULL,
  price_date date NOT NULL,
  changed_at timestamp NOT NULL,
  amount     numeric(12,3) NOT NULL
);
INSERT INTO price VALUES (1, '001', '2026-01-02', '2026-01-02 08:30:00', 1234.5);
INSERT INTO price VALUES (2, '001', '2026-01-05', '2026-01-05 17:45:10', 0.125);
INSERT INTO price VALUES (3, '002', '2026-01-03', '2026-01-03 00:00:00', -98765.432);
INSERT INTO price VALUES (4, '002', '2026-02-03', '2026-02-03 00:00:00', 1);
