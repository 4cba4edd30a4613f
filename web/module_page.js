// The page's module: web/tarninst.js sets the hooks it calls (tarnScreen,
// tarnNextEvent, tarnRunEnded, tarnCanShow) on the module object before it loads.
Module['noInitialRun'] = true;
