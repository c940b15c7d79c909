// The application frame is built here.
