// The web build under node (build-web/tarninst-node): the native command
// line on the host's files; the run's end is the process's exit status.
Module['noInitialRun'] = true;
Module['tarnRunEnded'] = function (status) {
  process.exitCode = status;
};

// Two faults of this emscripten's host file system, mended before the run.
function mendHostFileSystem() {
  var fs = require('fs');
  // Dates went to node in milliseconds where it takes seconds: every date set
  // on a host file came out far in the future.
  FS.utime = function (path, atime, mtime) {
    try {
      fs.utimesSync(path, atime / 1000, mtime / 1000);
    } catch (e) {
      if (!e.code) throw e;
      throw new FS.ErrnoError(ERRNO_CODES[e.code]);
    }
  };
  // F_DUPFD's lowest descriptor was taken as the descriptor itself: every
  // duplicate became descriptor 0 in place of the one before.
  var open = FS.open;
  FS.open = function (path, flags, mode, lowestFd) {
    return open(path, flags, mode, lowestFd == null ? lowestFd : FS.nextfd(lowestFd));
  };
}

// The environment reaches the program as the native one has it (TZ,
// SOURCE_DATE_EPOCH, NO_COLOR, TARNINST_FONT_TABLE): before its start, which
// reads it once.
Module['preRun'] = [function () {
  Object.assign(ENV, process.env);
}];
Module['onRuntimeInitialized'] = function () {
  mendHostFileSystem();
  try {
    callMain(process.argv.slice(2));
  } catch (e) {
    if (!(e instanceof ExitStatus)) throw e;
  }
};
