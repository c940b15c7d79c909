// The action driver: binds the method named in Conf and runs the one action.
#pragma once

// True when the action completed; false after an unknown method name or a
// failed action (each logged at level 2).
bool algoApp();
