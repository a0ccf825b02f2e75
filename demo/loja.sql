-- The demo store database: three stores (one deleted), six products and
-- four weeks of sales, 1 to 28 January 2026.
CREATE TABLE store (
  code        varchar(10) PRIMARY KEY,
  description varchar(60) NOT NULL,
  deleted     integer DEFAULT 0
);
INSERT INTO store VALUES ('001', 'Loja Central São João', 0);
INSERT INTO store VALUES ('002', 'Loja Praça da Sé', 0);
INSERT INTO store VALUES ('003', 'Depósito Açores', 1);

CREATE TABLE product (
  code  varchar(10) PRIMARY KEY,
  name  varchar(60) NOT NULL,
  price numeric(10,2) NOT NULL
);
INSERT INTO product VALUES ('P01', 'Café torrado 250g', 4.95);
INSERT INTO product VALUES ('P02', 'Pão de açúcar', 1.20);
INSERT INTO product VALUES ('P03', 'Queijo São Jorge', 12.40);
INSERT INTO product VALUES ('P04', 'Azeite extra virgem 1L', 8.75);
INSERT INTO product VALUES ('P05', 'Maçã Fuji (kg)', 2.30);
INSERT INTO product VALUES ('P06', 'Água das Pedras', 0.85);

CREATE TABLE sale (
  id           integer PRIMARY KEY,
  store_code   varchar(10) NOT NULL REFERENCES store(code),
  product_code varchar(10) NOT NULL REFERENCES product(code),
  sale_date    date NOT NULL,
  qty          integer NOT NULL,
  amount       numeric(10,2) NOT NULL
);
-- Every day, every store sells three products; quantities vary with the day.
INSERT INTO sale (store_code, product_code, sale_date, qty, amount)
WITH RECURSIVE day(n) AS (SELECT 0 UNION ALL SELECT n + 1 FROM day WHERE n < 27),
     line(k) AS (SELECT 0 UNION ALL SELECT k + 1 FROM line WHERE k < 2)
SELECT s.code,
       'P0' || (((day.n + line.k * 2 + CAST(s.code AS integer)) % 6) + 1),
       date('2026-01-01', '+' || day.n || ' days'),
       1 + (day.n * 7 + line.k * 3 + CAST(s.code AS integer)) % 5,
       0
FROM day, line, store s
WHERE s.deleted = 0
ORDER BY day.n, s.code, line.k;
UPDATE sale SET amount = round(qty * (SELECT price FROM product p WHERE p.code = sale.product_code), 2);
