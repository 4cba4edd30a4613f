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
  // duplicate became descriptor 0 in place of the one before. And F_DUPFD
  // opens the descriptor's path again, which the standard streams have none
  // of: their duplicate shares the host's descriptor instead, which stays
  // open while a stream uses it.
  var lookedUp = null;
  var getStream = SYSCALLS.getStreamFromFD;
  SYSCALLS.getStreamFromFD = function (fd) {
    return (lookedUp = getStream(fd));
  };
  var open = FS.open;
  FS.open = function (path, flags, mode, lowestFd) {
    if (lowestFd == null) return open(path, flags, mode);
    var fd = FS.nextfd(lowestFd);
    if (path !== '' || !lookedUp || lookedUp.path !== '') return open(path, flags, mode, fd);
    var dup = Object.assign({}, lookedUp, { fd: fd });
    FS.streams[fd] = dup;
    return dup;
  };
  var close = FS.close;
  FS.close = function (stream) {
    var shared = FS.streams.some(function (s) {
      return s && s !== stream && s.path === '' && s.nfd === stream.nfd;
    });
    if (stream.path === '' && shared) FS.closeStream(stream.fd);
    else close(stream);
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
