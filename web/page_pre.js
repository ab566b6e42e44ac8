// Runs in the page before the program starts. The user folder lives in the
// browser's IndexedDB (emscripten's IDBFS mounted at /zelvorant/user): it is
// read back before main() starts, and written out again after every atomic
// save (ZVFiles calls Module.zvFlushUserFolder), so options and profile
// survive a reload. Without IndexedDB (some private windows) the folder stays
// in memory for the visit.
var ZV_USER_FOLDER = '/zelvorant/user';
Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function () {
  ENV['ZV_USER_DIR'] = ZV_USER_FOLDER;
  try { FS.mkdir('/zelvorant'); } catch (e) {}
  try { FS.mkdir(ZV_USER_FOLDER); } catch (e) {}
  try {
    FS.mount(IDBFS, {}, ZV_USER_FOLDER);
  } catch (e) {
    return;
  }
  addRunDependency('zv-user-folder');
  FS.syncfs(true, function (err) {
    if (err) console.warn('Dossier utilisateur non relu depuis IndexedDB : ' + err);
    removeRunDependency('zv-user-folder');
  });
});

// One flush at a time; a save during a flush asks for one more after it.
var zvFlushing = false, zvFlushAgain = false;
Module['zvFlushUserFolder'] = function () {
  if (zvFlushing) {
    zvFlushAgain = true;
    return;
  }
  zvFlushing = true;
  FS.syncfs(false, function (err) {
    if (err) console.warn('Dossier utilisateur non écrit dans IndexedDB : ' + err);
    zvFlushing = false;
    if (zvFlushAgain) {
      zvFlushAgain = false;
      Module['zvFlushUserFolder']();
    }
  });
};
