// Windows-only piece of the output file guard, open to the tests.
#pragma once

// The work of the console control handler: for an event that ends the
// process (Ctrl-C, Ctrl-Break, closing the console, log-off, shut-down) it
// removes the recorded file as fsOutFileGuardRemove does. The handler then
// ends the process with the status of an interrupted program (0xC000013A).
void outFileGuardOnCtrl_OnWin(unsigned long event);
