#pragma once

// The counter with its window: login dialog, the module's menu, module
// windows drawn by Qt (host/QtCounterApp.cpp). kvcounter calls it for every
// command line that is not the scripted driver's.
int RunQtCounter(int argc, char** argv);
