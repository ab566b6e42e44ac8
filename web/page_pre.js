// Runs in the page before the program starts. The user folder lives in the
// browser's IndexedDB (emscripten's IDBFS mounted at /zelvorant/user): it is
// read back before main() starts, and written out again after every atomic
// save (ZVFiles calls Module.zvFlushUserFolder), so options and profile
// survive a reload. The page's meta "zv-web-base" gives the distribution
// service's address (the desktop's ZV_WEB_BASE). Without IndexedDB (some private windows) the folder stays
// in memory for the visit.
var ZV_USER_FOLDER = '/zelvorant/user';
Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function () {
  ENV['ZV_USER_DIR'] = ZV_USER_FOLDER;
  // The distribution service's address, from the page's own settings.
  try {
    var base = document.querySelector('meta[name="zv-web-base"]');
    if (base && base.content) ENV['ZV_WEB_BASE'] = base.content;
  } catch (e) {}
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
