// SDL's Web Audio backend calls autoResumeAudioContext and dynCall from its inline JavaScript,
// which the linker cannot see. This empty function depends on both, so that they are linked in:
// the audio context SDL makes starts suspended, as browsers require, and autoResumeAudioContext
// resumes it on the page's first key press, click or touch.
mergeInto(LibraryManager.library, {
  zelvane_keep_sdl_audio_helpers__deps: ['$autoResumeAudioContext', '$dynCall'],
  zelvane_keep_sdl_audio_helpers: function() {},
});
