// Run under node (the determinism gate and its companions): the program sees
// the shell's environment, as a native build does, so ZV_DATA_DIR and
// ZV_USER_DIR count. Emscripten's own environment holds only defaults.
Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function () {
  if (typeof process === 'object' && process.env) {
    for (var name in process.env) ENV[name] = process.env[name];
  }
});
