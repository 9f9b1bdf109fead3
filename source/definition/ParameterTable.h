/*
 * Holds the parameter list as function-like macros and generates nothing until another file
 * expands them. Each group macro receives the names of two row macros and applies one of them to
 * each of its rows, and the last macro chains the groups into a single run, so a row's place in
 * that run becomes its index. The catalogue expands the run once for the enumerators, again for
 * the array of specifications, and a third time for compile-time checks that tie the two together.
 * Builders and name lists mentioned in the rows are looked up where the expansion happens, so they
 * must be declared there, not here.
 */
#pragma once

// The one table of the plug-in's 89 parameters, in host order. Everything else is expanded from
// it: the `ParamIndex` enumerators, the catalogue rows, the engine's snapshot fields and their
// conversion. A row is
//     ENGINE    (id, "Display name", description)   read by the engine through the snapshot
//     PROCESSOR (id, "Display name", description)   read by the processor itself (mutes, own
//                                                   outputs, output level); not in the snapshot
// where the description is one of the builders in ParameterCatalogue.h. The order is a contract
// with every saved project and every host automation lane: append only, never reorder. That is
// why the open hat's Living block stands last, apart from the hat rows it belongs to.

#define THUD_KICK_PARAMETERS(ENGINE, PROCESSOR)                                               \
    ENGINE (kickTune, "Kick Tune", tune (30, 120, 0.1f, 0.6f, 50))                            \
    ENGINE (kickPitch, "Kick Pitch", number (0, 72, 1, 1, 36, "st"))                          \
    ENGINE (kickPitchTime, "Kick Pitch Time", number (5, 400, 1, 0.5f, 70, "ms"))             \
    ENGINE (kickPitchCurve, "Kick Pitch Curve", number (0, 100, 1, 1, 55, "%"))               \
    ENGINE (kickAttack, "Kick Attack", number (0, 30, 0.1f, 0.5f, 0.3f, "ms"))                \
    ENGINE (kickHold, "Kick Hold", number (0, 300, 1, 0.5f, 40, "ms"))                        \
    ENGINE (kickDecay, "Kick Decay", number (20, 2500, 1, 0.4f, 380, "ms"))                   \
    ENGINE (kickPunch, "Kick Punch", number (0, 100, 1, 1, 30, "%"))                          \
    ENGINE (kickSub, "Kick Sub", number (0, 100, 1, 1, 35, "%"))                              \
    ENGINE (kickSubLength, "Kick Sub Length", number (50, 3000, 1, 0.4f, 500, "ms"))          \
    ENGINE (kickClick, "Kick Click", number (0, 100, 1, 1, 40, "%"))                          \
    ENGINE (kickClickType, "Kick Click Type", choice (kickClickTypeNames))                    \
    ENGINE (kickClickTone, "Kick Click Tone", frequency (500, 16000, 0.3f, 4500))             \
    ENGINE (kickClickLength, "Kick Click Length", number (1, 40, 0.5f, 1, 6, "ms"))           \
    ENGINE (kickDrive, "Kick Drive", number (0, 100, 1, 1, 25, "%"))                          \
    ENGINE (kickTone, "Kick Tone", frequency (200, 20000, 0.3f, 20000).opensAtTop())          \
    ENGINE (kickLevel, "Kick Level", number (-24, 6, 0.1f, 1, 0, "dB"))                       \
    ENGINE (kickSpace, "Kick Space", number (0, 100, 1, 1, 0, "%"))                           \
    ENGINE (kickLiving, "Kick Living", number (0, 100, 1, 1, 0, "%"))                         \
    ENGINE (kickLivPitch, "Kick Living: Pitch", toggle (true))                                \
    ENGINE (kickLivEnv, "Kick Living: Envelope", toggle (true))                               \
    ENGINE (kickLivClick, "Kick Living: Click", toggle (true))

// Rows 22 to 34. The type row takes its range from the name array: six names give a maximum of 5,
// and the default stays at 0, the first name. A type inserted before others in snareTypes would
// change which name an index stands for, so new ones belong at its end. signedText() returns a
// changed copy, so it has to be chained inside the description; the catalogue's named() then
// copies that result and keeps the flag. Remarks must stay above the macro, because a line comment
// inside it would swallow the rows joined on by the backslashes.
#define THUD_SNARE_PARAMETERS(ENGINE, PROCESSOR)                                              \
    ENGINE (snareType, "Snare Type", choice (snareTypeNames))                                 \
    ENGINE (snareTune, "Snare Tune", number (-12, 12, 0.1f, 1, 0, "st").signedText())         \
    ENGINE (snareSnap, "Snare Snap", number (0, 100, 1, 1, 50, "%"))                          \
    ENGINE (snareTone, "Snare Tone", number (-100, 100, 1, 1, 0, "%").signedText())           \
    ENGINE (snareBody, "Snare Body", number (20, 800, 1, 0.5f, 150, "ms"))                    \
    ENGINE (snareDecay, "Snare Decay", number (40, 1500, 1, 0.5f, 220, "ms"))                 \
    ENGINE (snareWidth, "Snare Width", number (0, 100, 1, 1, 40, "%"))                        \
    ENGINE (snareLevel, "Snare Level", number (-24, 6, 0.1f, 1, -2, "dB"))                    \
    ENGINE (snareSpace, "Snare Space", number (0, 100, 1, 1, 15, "%"))                        \
    ENGINE (snareLiving, "Snare Living", number (0, 100, 1, 1, 10, "%"))                      \
    ENGINE (snareLivPitch, "Snare Living: Pitch", toggle (true))                              \
    ENGINE (snareLivTone, "Snare Living: Tone", toggle (true))                                \
    ENGINE (snareLivEnv, "Snare Living: Envelope", toggle (true))

// Rows 35 to 47. The builders don't share one argument order. number() takes minimum, maximum,
// step, skew, default and unit, so clapSpread moves in steps of 0.5 and, being finer than 1, gets
// one decimal. frequency() has no step argument and fixes it at 1 Hz, so in clapTone the 0.5f is
// the skew and 1200 the default. Without opensAtTop() clapTone is an ordinary frequency up to its
// 4000 Hz maximum, whereas hatTone in the next group counts as open from 20000 - 1 = 19999 Hz.
#define THUD_CLAP_PARAMETERS(ENGINE, PROCESSOR)                                               \
    ENGINE (clapBursts, "Clap Bursts", number (2, 6, 1, 1, 4, ""))                            \
    ENGINE (clapSpread, "Clap Spread", number (4, 25, 0.5f, 1, 10, "ms"))                     \
    ENGINE (clapTone, "Clap Tone", frequency (500, 4000, 0.5f, 1200))                         \
    ENGINE (clapReso, "Clap Reso", number (0, 100, 1, 1, 35, "%"))                            \
    ENGINE (clapDecay, "Clap Decay", number (50, 1500, 1, 0.5f, 280, "ms"))                   \
    ENGINE (clapWidth, "Clap Width", number (0, 100, 1, 1, 60, "%"))                          \
    ENGINE (clapLevel, "Clap Level", number (-24, 6, 0.1f, 1, -2, "dB"))                      \
    ENGINE (clapSpace, "Clap Space", number (0, 100, 1, 1, 20, "%"))                          \
    ENGINE (clapLiving, "Clap Living", number (0, 100, 1, 1, 15, "%"))                        \
    ENGINE (clapLivTiming, "Clap Living: Timing", toggle (true))                              \
    ENGINE (clapLivTone, "Clap Living: Tone", toggle (true))                                  \
    ENGINE (clapLivReso, "Clap Living: Resonance", toggle (true))                             \
    ENGINE (clapLivEnv, "Clap Living: Envelope", toggle (true))

// The closed and open hat share the sound controls; the closed hat's Living block follows them.
#define THUD_HAT_PARAMETERS(ENGINE, PROCESSOR)                                                \
    ENGINE (hatMetal, "Hat Metal", number (0, 100, 1, 1, 60, "%"))                            \
    ENGINE (hatPitch, "Hat Pitch", number (-12, 12, 0.1f, 1, 0, "st").signedText())           \
    ENGINE (hatFizz, "Hat Fizz", number (0, 100, 1, 1, 20, "%"))                              \
    ENGINE (hatCutoff, "Hat Cutoff", frequency (1000, 16000, 0.4f, 7000))                     \
    ENGINE (hatReso, "Hat Reso", number (0, 100, 1, 1, 20, "%"))                              \
    ENGINE (hatTone, "Hat Tone", frequency (2000, 20000, 0.5f, 16000).opensAtTop())           \
    ENGINE (hatAttackTone, "Hat Attack Tone", number (-100, 100, 1, 1, 20, "%").signedText()) \
    ENGINE (hatAttack, "Hat Attack", number (0, 20, 0.1f, 0.5f, 0.3f, "ms"))                  \
    ENGINE (hatClosedDecay, "Hat Closed Decay", number (10, 400, 1, 0.5f, 60, "ms"))          \
    ENGINE (hatOpenDecay, "Hat Open Decay", number (80, 2000, 1, 0.5f, 450, "ms"))            \
    ENGINE (hatChoke, "Hat Choke", toggle (true))                                             \
    ENGINE (hatWidth, "Hat Width", number (0, 100, 1, 1, 40, "%"))                            \
    ENGINE (hatClosedLevel, "Closed Hat Level", number (-24, 6, 0.1f, 1, -4, "dB"))           \
    ENGINE (hatOpenLevel, "Open Hat Level", number (-24, 6, 0.1f, 1, -5, "dB"))               \
    ENGINE (hatSpace, "Hat Space", number (0, 100, 1, 1, 10, "%"))                            \
    ENGINE (hatLiving, "Closed Hat Living", number (0, 100, 1, 1, 25, "%"))                   \
    ENGINE (hatLivFilter, "Closed Hat Living: Cutoff", toggle (true))                         \
    ENGINE (hatLivReso, "Closed Hat Living: Resonance", toggle (true))                        \
    ENGINE (hatLivPitch, "Closed Hat Living: Pitch", toggle (true))                           \
    ENGINE (hatLivEnv, "Closed Hat Living: Envelope", toggle (true))

// Rows 68 to 72, the one group that uses both row macros: the first four values reach the engine,
// while the output level is left to the processor. Changing a row from one macro to the other
// keeps its index but changes which expansions see it, so the code that reads the value has to
// change with it. gate() takes just minimum, maximum and default, with step and skew both fixed at
// 1, so the reverb gate runs from 0 to 600 ms in whole milliseconds and starts at 0.
#define THUD_MASTER_PARAMETERS(ENGINE, PROCESSOR)                                             \
    ENGINE (reverbSize, "Reverb Size", number (0, 100, 1, 1, 50, "%"))                        \
    ENGINE (reverbGate, "Reverb Gate", gate (0, 600, 0))                                      \
    ENGINE (reverbReturn, "Reverb Return", number (0, 100, 1, 1, 60, "%"))                    \
    ENGINE (velocity, "Velocity", number (0, 100, 1, 1, 70, "%"))                             \
    PROCESSOR (output, "Output", number (-24, 6, 0.1f, 1, 0, "dB"))

// Mutes and own outputs in sound order; the reverb has an own output too.
#define THUD_ROUTING_PARAMETERS(ENGINE, PROCESSOR)                                            \
    PROCESSOR (kickMute, "Kick Mute", toggle (false))                                         \
    PROCESSOR (snareMute, "Snare Mute", toggle (false))                                       \
    PROCESSOR (clapMute, "Clap Mute", toggle (false))                                         \
    PROCESSOR (closedHatMute, "Closed Hat Mute", toggle (false))                              \
    PROCESSOR (openHatMute, "Open Hat Mute", toggle (false))                                  \
    PROCESSOR (kickOwnOut, "Kick Own Output", toggle (false))                                 \
    PROCESSOR (snareOwnOut, "Snare Own Output", toggle (false))                               \
    PROCESSOR (clapOwnOut, "Clap Own Output", toggle (false))                                 \
    PROCESSOR (closedHatOwnOut, "Closed Hat Own Output", toggle (false))                      \
    PROCESSOR (openHatOwnOut, "Open Hat Own Output", toggle (false))                          \
    PROCESSOR (reverbOwnOut, "Reverb Own Output", toggle (false))

// Rows 84 to 88, with the same ranges and defaults as the closed hat's block at 63 to 67. A new
// parameter for any sound goes after these rows. Added to the end of the kick group instead, it
// would take index 22 and push snareType to 23 and everything behind it up by one. Appended here
// it gets index 89, and the catalogue's static_assert on the count must then be raised to 90 or
// the build stops.
#define THUD_OPEN_HAT_LIVING_PARAMETERS(ENGINE, PROCESSOR)                                    \
    ENGINE (openHatLiving, "Open Hat Living", number (0, 100, 1, 1, 25, "%"))                 \
    ENGINE (openHatLivFilter, "Open Hat Living: Cutoff", toggle (true))                       \
    ENGINE (openHatLivReso, "Open Hat Living: Resonance", toggle (true))                      \
    ENGINE (openHatLivPitch, "Open Hat Living: Pitch", toggle (true))                         \
    ENGINE (openHatLivEnv, "Open Hat Living: Envelope", toggle (true))

// The order of these lines fixes the indices. Swapping two groups still compiles, since
// enumerators and catalogue rows move together and the row checks compare them only with each
// other. Rows carry no separators, so the macro passed in supplies its own comma or semicolon.
// With THUD_ROW the first row becomes tune (30, 120, 0.1f, 0.6f, 50) named "kickTune", which means
// renaming a key also changes the parameter's ID. Passing the same macro twice yields all 89 rows;
// passing an empty one for PROCESSOR drops output and the 11 routing rows, leaving 77.
#define THUD_PARAMETERS(ENGINE, PROCESSOR)              \
    THUD_KICK_PARAMETERS (ENGINE, PROCESSOR)            \
    THUD_SNARE_PARAMETERS (ENGINE, PROCESSOR)           \
    THUD_CLAP_PARAMETERS (ENGINE, PROCESSOR)            \
    THUD_HAT_PARAMETERS (ENGINE, PROCESSOR)             \
    THUD_MASTER_PARAMETERS (ENGINE, PROCESSOR)          \
    THUD_ROUTING_PARAMETERS (ENGINE, PROCESSOR)         \
    THUD_OPEN_HAT_LIVING_PARAMETERS (ENGINE, PROCESSOR)
