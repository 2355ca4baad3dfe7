// The browser side of platform/web: the canvas, WebAudio and the page's storage. Linked into
// the module with --js-library; the C++ side (web_backend.cpp) is the only caller. Input goes the
// other way: the page calls the exported bgweb_pointer / bgweb_key functions.
mergeInto(LibraryManager.library, {
  // The library's objects are written out as text, so the maps are made when the module starts.
  $BGWeb__postset: 'BGWeb.textures = new Map();',
  $BGWeb: {
    textures: null, // id -> {version, canvas, tinted: Map}
    audio: null,    // {context, master, buffers: Map, voices: Map}
    platform: function () {
      const ua = navigator.userAgent || '';
      if (/Android/i.test(ua)) return 1;
      if (/iPhone|iPad|iPod/i.test(ua) || (navigator.maxTouchPoints > 1 && /Macintosh/.test(ua))) return 2;
      return 0;
    },
    context2d: function () {
      const canvas = Module['canvas'];
      if (!BGWeb.ctx || BGWeb.ctxCanvas !== canvas) {
        BGWeb.ctx = canvas.getContext('2d', { alpha: false });
        BGWeb.ctxCanvas = canvas;
      }
      BGWeb.ctx.imageSmoothingEnabled = false;
      return BGWeb.ctx;
    },
    // A copy of a texture with its colour multiplied by (r, g, b), alpha kept: text and tinted
    // sprites. Few tints are ever used, so each is made once and kept with the texture.
    tinted: function (tex, r, g, b) {
      const key = (r << 16) | (g << 8) | b;
      let c = tex.tinted.get(key);
      if (c) return c;
      c = document.createElement('canvas');
      c.width = tex.canvas.width;
      c.height = tex.canvas.height;
      const x = c.getContext('2d');
      x.drawImage(tex.canvas, 0, 0);
      x.globalCompositeOperation = 'multiply';
      x.fillStyle = 'rgb(' + r + ',' + g + ',' + b + ')';
      x.fillRect(0, 0, c.width, c.height);
      x.globalCompositeOperation = 'destination-in';
      x.drawImage(tex.canvas, 0, 0);
      tex.tinted.set(key, c);
      return c;
    },
    ensureAudio: function () {
      if (BGWeb.audio) return BGWeb.audio;
      const Context = window.AudioContext || window.webkitAudioContext;
      if (!Context) return null;
      const context = new Context();
      const master = context.createGain();
      master.connect(context.destination);
      BGWeb.audio = { context: context, master: master, buffers: new Map(), voices: new Map() };
      // Phones start sound only from a touch: the first touch, click or key unlocks it.
      const unlock = function () {
        if (context.state !== 'running') context.resume();
        if (context.state === 'running') {
          ['pointerdown', 'touchend', 'keydown'].forEach(function (t) {
            window.removeEventListener(t, unlock, true);
          });
        }
      };
      ['pointerdown', 'touchend', 'keydown'].forEach(function (t) {
        window.addEventListener(t, unlock, true);
      });
      return BGWeb.audio;
    },
  },

  // Pointers and keys from the page to the game's queue (bgweb_pointer, bgweb_key). The mouse is
  // finger 0; a touch or pen takes the lowest free finger number from 1 and keeps it until it
  // lifts, so a thumb on the pad and another on the bomb button are two fingers.
  bgweb_listen__deps: ['$BGWeb'],
  bgweb_listen: function () {
    const canvas = Module['canvas'];
    const fingers = new Map(); // pointerId -> finger
    const at = function (e) {
      const rect = canvas.getBoundingClientRect();
      return [(e.clientX - rect.left) * canvas.width / Math.max(rect.width, 1),
              (e.clientY - rect.top) * canvas.height / Math.max(rect.height, 1)];
    };
    const send = function (finger, phase, e) {
      const p = at(e);
      Module['_bgweb_pointer'](finger, phase, p[0], p[1]);
    };
    canvas.addEventListener('pointerdown', function (e) {
      e.preventDefault();
      let finger = 0;
      if (e.pointerType !== 'mouse') {
        const taken = new Set(fingers.values());
        finger = 1;
        while (taken.has(finger)) ++finger;
      } else if (e.button !== 0) {
        return;
      }
      fingers.set(e.pointerId, finger);
      try { canvas.setPointerCapture(e.pointerId); } catch (err) {}
      send(finger, 0, e);
    });
    canvas.addEventListener('pointermove', function (e) {
      const finger = fingers.get(e.pointerId);
      if (finger !== undefined) send(finger, 1, e);
    });
    const up = function (e) {
      const finger = fingers.get(e.pointerId);
      if (finger === undefined) return;
      fingers.delete(e.pointerId);
      send(finger, 2, e);
    };
    canvas.addEventListener('pointerup', up);
    canvas.addEventListener('pointercancel', up);
    canvas.addEventListener('contextmenu', function (e) { e.preventDefault(); });

    const names = { ArrowUp: 'Up', ArrowDown: 'Down', ArrowLeft: 'Left', ArrowRight: 'Right',
                    Space: 'Space', Escape: 'Escape', Enter: 'Enter', NumpadEnter: 'Enter',
                    Backspace: 'Backspace', Tab: 'Tab', BrowserBack: 'Escape' };
    const keyName = function (code) {
      if (names[code]) return names[code];
      let m = /^Key([A-Z])$/.exec(code);
      if (m) return m[1];
      m = /^Digit([0-9])$/.exec(code);
      if (m) return m[1];
      m = /^F([0-9]{1,2})$/.exec(code);
      if (m && +m[1] >= 1 && +m[1] <= 12) return code;
      return '';
    };
    const key = function (down) {
      return function (e) {
        const name = keyName(e.code);
        if (!name || e.ctrlKey || e.metaKey || e.altKey) return;
        e.preventDefault();
        Module['ccall']('bgweb_key', null, ['string', 'number', 'number'],
                        [name, down ? 1 : 0, e.repeat ? 1 : 0]);
      };
    };
    window.addEventListener('keydown', key(true));
    window.addEventListener('keyup', key(false));
  },

  bgweb_now__deps: ['$BGWeb'],
  bgweb_now: function () {
    return performance.now() / 1000;
  },

  // width, height (device pixels), device pixel ratio, platform (0 desktop, 1 Android, 2 iOS).
  bgweb_screen__deps: ['$BGWeb'],
  bgweb_screen: function (out) {
    const canvas = Module['canvas'];
    const ratio = window.devicePixelRatio || 1;
    const rect = canvas.getBoundingClientRect();
    const w = Math.max(1, Math.round(rect.width * ratio));
    const h = Math.max(1, Math.round(rect.height * ratio));
    if (canvas.width !== w || canvas.height !== h) {
      canvas.width = w;
      canvas.height = h;
    }
    HEAP32[out >> 2] = w;
    HEAP32[(out >> 2) + 1] = h;
    HEAPF32[(out >> 2) + 2] = ratio;
    HEAP32[(out >> 2) + 3] = BGWeb.platform();
  },

  // RGBA bytes, rows top to bottom.
  bgweb_upload_texture__deps: ['$BGWeb'],
  bgweb_upload_texture: function (id, version, width, height, pixels) {
    let tex = BGWeb.textures.get(id);
    if (!tex) {
      tex = { canvas: document.createElement('canvas'), tinted: new Map(), version: -1 };
      BGWeb.textures.set(id, tex);
    }
    tex.canvas.width = width;
    tex.canvas.height = height;
    const bytes = new Uint8ClampedArray(HEAPU8.buffer, pixels, width * height * 4);
    tex.canvas.getContext('2d').putImageData(new ImageData(new Uint8ClampedArray(bytes), width, height), 0, 0);
    tex.version = version;
    tex.tinted.clear();
  },

  bgweb_drop_texture__deps: ['$BGWeb'],
  bgweb_drop_texture: function (id) {
    BGWeb.textures.delete(id);
  },

  // A rectangle of the world's picture (width x height art pixels), RGBA bytes.
  bgweb_world__deps: ['$BGWeb'],
  bgweb_world: function (width, height, x, y, w, h, pixels) {
    if (!BGWeb.world) BGWeb.world = document.createElement('canvas');
    const world = BGWeb.world;
    if (world.width !== width || world.height !== height) {
      world.width = width;
      world.height = height;
    }
    const bytes = new Uint8ClampedArray(HEAPU8.buffer, pixels, w * h * 4);
    world.getContext('2d').putImageData(new ImageData(new Uint8ClampedArray(bytes), w, h), x, y);
  },

  // The bars, then the world's picture scaled into (wx, wy, ww, wh) with crisp pixels, then the
  // overlay: `count` commands of 15 floats: texture id (0 fills), source x y w h, destination x y w h,
  // tint r g b a (0..1), rotation in degrees clockwise, flip (0 or 1).
  bgweb_draw__deps: ['$BGWeb'],
  bgweb_draw: function (commands, count, r, g, b, wx, wy, ww, wh) {
    const ctx = BGWeb.context2d();
    const canvas = Module['canvas'];
    ctx.setTransform(1, 0, 0, 1, 0, 0);
    ctx.globalAlpha = 1;
    ctx.fillStyle = 'rgb(' + Math.round(r * 255) + ',' + Math.round(g * 255) + ',' + Math.round(b * 255) + ')';
    ctx.fillRect(0, 0, canvas.width, canvas.height);
    if (ww > 0 && wh > 0 && BGWeb.world) ctx.drawImage(BGWeb.world, wx, wy, ww, wh);
    const f = HEAPF32;
    let p = commands >> 2;
    for (let i = 0; i < count; ++i, p += 15) {
      const id = f[p];
      const dx = f[p + 5], dy = f[p + 6], dw = f[p + 7], dh = f[p + 8];
      const tr = Math.round(f[p + 9] * 255), tg = Math.round(f[p + 10] * 255), tb = Math.round(f[p + 11] * 255);
      const alpha = f[p + 12];
      if (alpha <= 0 || dw === 0 || dh === 0) continue;
      const rotation = f[p + 13], flip = f[p + 14] !== 0;
      ctx.globalAlpha = alpha > 1 ? 1 : alpha;
      if (rotation !== 0 || flip) {
        ctx.setTransform(1, 0, 0, 1, dx + dw / 2, dy + dh / 2);
        if (rotation !== 0) ctx.rotate(rotation * Math.PI / 180);
        if (flip) ctx.scale(-1, 1);
      }
      const x = rotation !== 0 || flip ? -dw / 2 : dx;
      const y = rotation !== 0 || flip ? -dh / 2 : dy;
      if (id === 0) {
        ctx.fillStyle = 'rgb(' + tr + ',' + tg + ',' + tb + ')';
        ctx.fillRect(x, y, dw, dh);
      } else {
        const tex = BGWeb.textures.get(id);
        if (tex) {
          const image = tr === 255 && tg === 255 && tb === 255 ? tex.canvas : BGWeb.tinted(tex, tr, tg, tb);
          ctx.drawImage(image, f[p + 1], f[p + 2], f[p + 3], f[p + 4], x, y, dw, dh);
        }
      }
      if (rotation !== 0 || flip) ctx.setTransform(1, 0, 0, 1, 0, 0);
    }
    ctx.globalAlpha = 1;
    if (Module['onPresent']) Module['onPresent']();
  },

  // Mono 16-bit samples at `rate`, made into an AudioBuffer once and kept under `clip`.
  bgweb_audio_clip__deps: ['$BGWeb'],
  bgweb_audio_clip: function (clip, samples, count, rate) {
    const audio = BGWeb.ensureAudio();
    if (!audio || count <= 0) return;
    const buffer = audio.context.createBuffer(1, count, rate);
    const data = buffer.getChannelData(0);
    const source = new Int16Array(HEAP16.buffer, samples, count);
    for (let i = 0; i < count; ++i) data[i] = source[i] / 32768;
    audio.buffers.set(clip, buffer);
  },

  bgweb_audio_drop_clip__deps: ['$BGWeb'],
  bgweb_audio_drop_clip: function (clip) {
    if (BGWeb.audio) BGWeb.audio.buffers.delete(clip);
  },

  // One voice per source: playing again restarts it.
  bgweb_audio_play__deps: ['$BGWeb'],
  bgweb_audio_play: function (source, clip, loop, volume) {
    const audio = BGWeb.ensureAudio();
    if (!audio) return;
    const old = audio.voices.get(source);
    if (old) {
      try { old.node.stop(); } catch (e) {}
      audio.voices.delete(source);
    }
    const buffer = audio.buffers.get(clip);
    if (!buffer) return;
    const node = audio.context.createBufferSource();
    node.buffer = buffer;
    node.loop = loop !== 0;
    const gain = audio.context.createGain();
    gain.gain.value = volume;
    node.connect(gain);
    gain.connect(audio.master);
    const voice = { node: node };
    node.onended = function () {
      if (audio.voices.get(source) === voice) audio.voices.delete(source);
    };
    audio.voices.set(source, voice);
    node.start();
  },

  bgweb_audio_stop__deps: ['$BGWeb'],
  bgweb_audio_stop: function (source) {
    const audio = BGWeb.audio;
    const voice = audio && audio.voices.get(source);
    if (!voice) return;
    try { voice.node.stop(); } catch (e) {}
    audio.voices.delete(source);
  },

  bgweb_audio_volume__deps: ['$BGWeb'],
  bgweb_audio_volume: function (volume) {
    const audio = BGWeb.ensureAudio();
    if (audio) audio.master.gain.value = volume;
  },

  // The page's storage as files: `key` holds the whole text of the file at `path`.
  bgweb_storage_restore__deps: ['$FS'],
  bgweb_storage_restore: function (key, path) {
    let text = null;
    try { text = window.localStorage.getItem(UTF8ToString(key)); } catch (e) {}
    if (text === null) return 0;
    FS.writeFile(UTF8ToString(path), text);
    return 1;
  },

  // An absent file removes the key. False when the storage refused (full, or switched off).
  bgweb_storage_store__deps: ['$FS'],
  bgweb_storage_store: function (key, path) {
    const k = UTF8ToString(key), p = UTF8ToString(path);
    try {
      if (FS.analyzePath(p).exists) {
        window.localStorage.setItem(k, FS.readFile(p, { encoding: 'utf8' }));
      } else {
        window.localStorage.removeItem(k);
      }
      return 1;
    } catch (e) {
      return 0;
    }
  },
});
