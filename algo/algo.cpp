// The actions are built here.
