// The data tests share one executable; each source file holds the tests of one module.
