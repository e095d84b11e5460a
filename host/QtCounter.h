#pragma once

// The counter with its window: login dialog, the module's menu, module
// windows drawn by Qt. kvcounter calls it for every command line that is not
// the scripted driver's. A build without the GUI has only the fallback
// (QtCounterFallback.cpp), which says so and returns 2; the GUI build
// provides the real definition, which replaces the fallback.
int RunQtCounter(int argc, char** argv);
