// The page's side of the self-updater. For each entry of the query's `downloads` (a JSON list of
// {file, name, chunk, total}) it fetches `file` from the stand-in, hands it to the shell in
// base64 chunks of `chunk` bytes as `name` (total: the size unless given) and asks for the
// install. Reports "updater" with the replies of each call and the progress events heard.
(function () {
  "use strict";
  var api = window.__DESKVIEW__;
  var EVENT = "orvel://update-progress";
  var heard = [];

  function outcome(promise) {
    return promise.then(function (v) { return { ok: v }; },
                        function (e) { return { err: e }; });
  }

  function base64(bytes) {
    var text = "";
    for (var i = 0; i < bytes.length; i += 0x8000) {
      text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    }
    return btoa(text);
  }

  async function download(entry) {
    var bytes = new Uint8Array(await (await fetch(entry.file)).arrayBuffer());
    var size = entry.chunk || 4096;
    var total = "total" in entry ? entry.total : bytes.length;
    var result = { name: entry.name, size: bytes.length, chunks: [] };
    heard = [];
    result.begin = await outcome(api.core.invoke("orvel_update_begin",
                                                 { filename: entry.name, total: total }));
    for (var at = 0; at < bytes.length; at += size) {
      var data = base64(bytes.subarray(at, at + size));
      result.chunks.push(await outcome(api.core.invoke("orvel_update_chunk", { data: data })));
    }
    result.install = await outcome(api.core.invoke("orvel_update_install"));
    // The events of a chunk are posted to the page before that chunk's reply.
    result.heard = heard;
    return result;
  }

  async function run() {
    await api.event.listen(EVENT, function (e) { heard.push(e.payload); });
    var downloads = JSON.parse(new URLSearchParams(location.search).get("downloads"));
    var results = [];
    for (var i = 0; i < downloads.length; i++) results.push(await download(downloads[i]));
    window.__e2e.report("updater", { results: results });
  }

  run().catch(function (e) { window.__e2e.report("updater", { failed: String(e) }); });
})();
