// Start-up services are built here.
