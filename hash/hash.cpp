// The hash method family is built here.
