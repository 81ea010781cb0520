// The page side of the deskview command bridge. Injected at document start into every top-level
// document, before any page script. The invoke key stays inside this closure; the built-ins it
// relies on are captured now, so a page that replaces them later cannot read the key or the
// replies through them.
(function () {
  'use strict';
  var KEY = "__DESKVIEW_INVOKE_KEY__";
  var root = window;
  if (Object.prototype.hasOwnProperty.call(root, '__DESKVIEW__')) return;
  var handlers = root.webkit && root.webkit.messageHandlers;
  var channel = handlers && handlers.deskview;
  if (!channel) return;

  var post = channel.postMessage.bind(channel);
  var stringify = JSON.stringify;
  var parse = JSON.parse;
  var freeze = Object.freeze;
  var create = Object.create;
  var define = Object.defineProperty;
  var hasOwn = Object.prototype.hasOwnProperty;
  var PromiseCtor = Promise;
  var then = Promise.prototype.then;
  var isView = ArrayBuffer.isView;
  var ArrayBufferCtor = ArrayBuffer;
  var Uint8ArrayCtor = Uint8Array;
  var StringCtor = String;
  var fromCharCode = String.fromCharCode;
  var toBase64 = btoa;
  var later = setTimeout;
  var ignore = function () {};

  // Raw bytes travel as base64 text: the engine's channel carries texts reliably.
  function base64(bytes) {
    var binary = '';
    for (var i = 0; i < bytes.length; i += 0x8000) {
      binary += fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    }
    return toBase64(binary);
  }

  // The message is made in one literal: assigning a field to an object that holds the key would
  // run a setter that the page may have put on Object.prototype, with the key in reach.
  function message(command, args) {
    var cmd = StringCtor(command);
    if (args instanceof ArrayBufferCtor) {
      return { key: KEY, cmd: cmd, bytes: base64(new Uint8ArrayCtor(args)) };
    }
    if (isView(args)) {
      var view = new Uint8ArrayCtor(args.buffer, args.byteOffset, args.byteLength);
      return { key: KEY, cmd: cmd, bytes: base64(view) };
    }
    var text = args === undefined ? '{}' : stringify(args);
    return { key: KEY, cmd: cmd, args: text === undefined ? 'null' : text };
  }

  function errorText(e) {
    return e && typeof e.message === 'string' ? e.message : StringCtor(e);
  }

  // Resolves with the command's value or rejects with its error (normally a text). A call that
  // the native side leaves unanswered stays pending.
  function invoke(command, args) {
    return new PromiseCtor(function (resolve, reject) {
      var sent;
      try {
        sent = post(message(command, args));
      } catch (e) {
        reject(errorText(e));
        return;
      }
      then.call(sent, function (reply) {
        var r;
        try {
          r = parse(reply);
        } catch (e) {
          return;
        }
        if (r !== null && typeof r === 'object' && hasOwn.call(r, 'ok')) resolve(r.ok);
        else if (r !== null && typeof r === 'object' && hasOwn.call(r, 'err')) reject(r.err);
      }, ignore);
    });
  }

  // By id: the event's name and the handler. Without a prototype, no setter of the page sees them.
  var listeners = create(null);
  var nextId = 1;

  function listen(event, handler) {
    if (typeof handler !== 'function') return PromiseCtor.reject('listen: handler must be a function');
    var id = nextId++;
    // Registered before the call, so nothing emitted right after it is missed.
    listeners[id] = { event: event, handler: handler };
    return then.call(invoke('plugin:event|listen', { event: event, handler: id }), function () {
      return function unlisten() {
        delete listeners[id];
        return invoke('plugin:event|unlisten', { event: event, eventId: id });
      };
    }, function (e) {
      delete listeners[id];
      throw e;
    });
  }

  function emit(event, payload) {
    return invoke('plugin:event|emit', { event: event, payload: payload });
  }

  function emitTo(target, event, payload) {
    return invoke('plugin:event|emit_to', { target: target, event: event, payload: payload });
  }

  // Called by the native side with {event, ids, payload}.
  function deliver(delivery) {
    var ids = delivery.ids;
    for (var i = 0; i < ids.length; i++) {
      var entry = listeners[ids[i]];
      if (!entry) continue;
      try {
        entry.handler({ event: delivery.event, id: ids[i], payload: delivery.payload });
      } catch (e) {
        later(function () { throw e; }, 0);
      }
    }
  }

  // A document restored from the back-forward cache still has its listeners, but the native side
  // forgot them when the next document came: they are registered again. Capturing, so that this
  // runs before any listener of the page.
  function relisten(e) {
    if (!e || e.persisted !== true) return;
    for (var id in listeners) {
      then.call(invoke('plugin:event|listen', { event: listeners[id].event, handler: +id }),
                ignore, ignore);
    }
  }
  if (typeof root.addEventListener === 'function') root.addEventListener('pageshow', relisten, true);

  var api = freeze({
    core: freeze({ invoke: invoke }),
    event: freeze({ listen: listen, emit: emit, emitTo: emitTo, __deliver: deliver })
  });
  define(root, '__DESKVIEW__', { value: api, writable: false, configurable: false, enumerable: false });
})();
