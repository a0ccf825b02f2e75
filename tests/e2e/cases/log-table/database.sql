-- The store database most cases share: two stores, a deleted one, and sales
-- in the first week of January and on 1 to 3 March 2026.
CREATE TABLE store (
  code        varchar(10) PRIMARY KEY,
  description varchar(60) NOT NULL,
  deleted     integer DEFAULT 0
);
INSERT INTO store VALUES ('001', 'Loja São João', 0);
INSERT INTO store VALUES ('002', 'Praça da Sé', 0);
INSERT INTO store VALUES ('009', 'Fechada', 1);
CREATE TABLE sale (
  id         integer PRIMARY KEY,
  store_code varchar(10) NOT NULL,
  sale_date  date NOT NULL,
  product    varchar(40) NOT NULL,
  qty        integer NOT NULL
);
INSERT INTO sale VALUES (1, '001', '2026-01-01', 'Café', 2);
INSERT INTO sale VALUES (2, '002', '2026-01-01', 'Pão', 5);
INSERT INTO sale VALUES (3, '001', '2026-01-07', 'Maçã', 1);
INSERT INTO sale VALUES (4, '001', '2026-01-08', 'Fora da janela', 9);
INSERT INTO sale VALUES (5, '001', '2026-03-01', 'Açúcar', 3);
INSERT INTO sale VALUES (6, '002', '2026-03-02', 'Água', 4);
INSERT INTO sale VALUES (7, '001', '2026-03-03', 'Queijo', 6);
INSERT INTO sale VALUES (8, '002', '2026-03-03', 'Azeite', 7);

CREATE TABLE ETL_LOG (
  script_name varchar(60),
  script_date integer,
  script_file varchar(250),
  logmsg varchar(4000),
  logtime timestamp
);
