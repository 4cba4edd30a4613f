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
  // The standard streams were all taken for terminals.
  for (var i = 0; i < 3; i++) FS.streams[i].tty = require('tty').isatty(i);
  // O_NONBLOCK was dropped on the way to node, so that opening a FIFO
  // without a writer waited for one, where the program means to refuse it.
  var flagsForNode = NODEFS.flagsForNode;
  NODEFS.flagsForNode = function (flags) {
    return flagsForNode(flags) | (flags & 2048 ? fs.constants.O_NONBLOCK : 0);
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
  // Pipes, FIFOs and devices were read and written at an offset, which
  // they refuse ("Invalid seek"): they go on from where they are instead.
  function opened(stream) {
    var st = fs.fstatSync(stream.nfd);
    if (!st.isFile() && !st.isBlockDevice()) stream.seekable = false;
    return stream;
  }
  var open = FS.open;
  FS.open = function (path, flags, mode, lowestFd) {
    if (lowestFd == null) return opened(open(path, flags, mode));
    var fd = FS.nextfd(lowestFd);
    if (path !== '' || !lookedUp || lookedUp.path !== '') return opened(open(path, flags, mode, fd));
    var dup = Object.assign({}, lookedUp, { fd: fd });
    FS.streams[fd] = dup;
    return dup;
  };
  // fstat asks for the stream's path, which the standard streams lack.
  var stat = FS.stat;
  FS.stat = function (path) {
    if (path === '' && lookedUp && lookedUp.path === '') return fs.fstatSync(lookedUp.nfd);
    return stat.apply(null, arguments);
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
