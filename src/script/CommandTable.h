// The one list of command codes. Everything that needs to know about commands (the enum, the
// dispatcher's start-up check, the disassembler, the trace) is generated from QM_COMMAND_LIST.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace qm {

// Codes from here on are calls of user method (code - kFirstMethodCode).
constexpr uint16_t kFirstMethodCode = 121;

// The family a command belongs to, named by what its commands do. Tools group commands by it
// (the disassembler and the decompiler spot IF and SELECT, the fuzzer seeds by family); the
// dispatch does not look at it: every row names its own handler.
enum class CommandFamily : uint8_t {
  // The family of code 0 alone.
  Nop,
  // Codes 2, 3 and 75.
  Assign,           // assignments, the SetNumberVariable fast path included
  // Code 49 alone, handled by returnFromScript.
  Return,           // RETURN
  // Codes 4, 5, 81, 85, 107–110, 115, 116, 119 and 120.
  Array,            // sizing, appending, inserting, removing, sorting, shuffling
  // Codes 6–18 and 20–25; code 19 is Select.
  Flow,             // dialogs, waiting, quitting, cards, printing, sounds by name, launching
  // Codes 28–48. The print colour and font (26, 27) belong to Misc instead.
  FieldButtonFile,  // the print style of the text field, the card's buttons, files
  // Codes 50–54, 106 and 111.
  Socket,
  // Codes 55–69, 113 and 118.
  Sprite,
  // Codes 70–74.
  Movie,
  // Codes 26, 27, 76–80, 82 and 91. ExitFor (80) is here, not under For.
  Misc,  // print colour and font, the master timer, leaving a loop, the beep
  // Codes 95–105, 112, 114 and 117. Repaint (105) is grouped here even though it needs no drawing
  // context.
  Draw,  // drawing on the paint script's context
  // Code 86 alone.
  For,
  // Code 19 alone.
  Select,
  // Codes 88 and 90, which both run ifThen. A member added to this enum also needs a case in
  // commandFamilyName, or it is named "?".
  If
};

// Shape: one character per parameter-list position, saying how the handler reads it.
//   'n' number operand (NewMath)          't' text operand (NewProcessString)
//   'x' operand whose kind decides        '@' assignment target
//   'a' whole-array operand (kind 17 = number array, else text array; ParamValue = array)
//   'v' raw NumberVariables index         's' raw script index
//   '#' raw NumberArrays index            '$' raw StringArrays index
//   'r' any other raw value (operator, kind code, flag)
// '[' ']' mark optional trailing positions (only a reading aid: the exact counts that a command
// tests are in its meaning). A final "(...)" group repeats for all remaining positions.
//
// X(code, Name, Family, handler, "shape", "meaning"), ascending by code. The handler is the
// function of namespace qm::commands that runs the command (CommandHandlers.h declares them all
// from this list); several rows may share one. Adding a command is one row here and its handler.
// Codes 1, 83, 84, 87, 89, 92, 93 and 94 have no command (ExecuteScript treats them as a method
// call with a negative index).
#define QM_COMMAND_LIST(X)                                                                         \
  X(0, Nop, Nop, nop, "", "no operation")                                                          \
  X(2, SetString, Assign, setString, "@t", "assign text T1 to target 0")                           \
  X(3, SetNumber, Assign, setNumber, "@n", "assign number N1 to target 0")                         \
  X(4, DimNumberArray, Array, dimNumberArray, "#n", "number array 0 becomes N1 zeros")             \
  X(5, AppendNumber, Array, appendNumber, "#n", "append N1 to number array 0")                     \
  X(6, ShowAbout, Flow, showAbout, "", "show the about window")                                    \
  X(7, Speak, Flow, speak, "t", "speak T0")                                                        \
  X(8, ClearText, Flow, clearText, "", "empty the game text field")                                \
  X(9, Wait, Flow, wait, "n", "wait N0 ticks")                                                     \
  X(10, Quit, Flow, quit, "", "end the game (CloseUpGame)")                                        \
  X(11, Note, Flow, note, "t[t]", "note dialog T0; explanation T1 when exactly two parameters")    \
  X(12, Caution, Flow, caution, "t[t]",                                                            \
    "caution dialog T0; explanation T1 when exactly two parameters")                               \
  X(13, MoveWindow, Flow, moveWindow, "nn", "move the game window to left N0, top N1")             \
  X(14, PrintText, Flow, printText, "[t[r]]",                                                      \
    "print a line ending, T0 and a line ending, or T0 alone when a second position exists")        \
  X(15, PlaySoundCmd, Flow, playSound, "t", "play sound T0")                                       \
  X(16, LoopSoundCmd, Flow, loopSound, "t", "loop sound T0")                                       \
  X(17, Launch, Flow, launch, "t", "open file T0 with its default application")                    \
  X(18, StopSoundCmd, Flow, stopSound, "[t]", "stop sound T0, or every sound when none is given")  \
  X(19, Select, Select, selectCase, "xr(xs)",                                                      \
    "SELECT on 0 (kind 1 text, 0 number): case value, script pairs; even bound ends in default")   \
  X(20, GoCard, Flow, goCard, "n", "go to card N0")                                                \
  X(21, OpenInput, Flow, openInput, "", "let the player type after the text field's text")         \
  X(22, OpenURL, Flow, openURL, "t", "open web address T0 in the browser")                         \
  X(23, ClearVariables, Flow, clearVariables, "", "reset every variable and empty every array")    \
  X(24, ShowTextWindow, Flow, showTextWindow, "tt[nn]",                                            \
    "text window: title T0, text T1 [width N2, height N3]")                                        \
  X(25, SetTitle, Flow, setTitle, "t", "game window title becomes T0")                             \
  X(26, TextColor, Misc, textColor, "nnn", "print colour becomes red N0, green N1, blue N2")       \
  X(27, TextFont, Misc, textFont, "t", "print font becomes T0")                                    \
  X(28, TextSize, FieldButtonFile, textSize, "n", "print size becomes N0")                         \
  X(29, TextBold, FieldButtonFile, textBold, "n", "print bold when N0 = 1")                        \
  X(30, TextStyle30, FieldButtonFile, moveCaretAndEvaluate, "n",                                   \
    "move the caret to the end and evaluate N0; nothing else")                                     \
  X(31, TextItalic, FieldButtonFile, textItalic, "n", "print italic when N0 = 1")                  \
  X(32, TextUnderline, FieldButtonFile, textUnderline, "n", "print underlined when N0 = 1")        \
  X(33, ButtonVisible, FieldButtonFile, buttonVisible, "nn", "button N0 shown when N1 = 1")        \
  X(34, ButtonEnabled, FieldButtonFile, buttonEnabled, "nn", "button N0 enabled when N1 = 1")      \
  X(35, ButtonPush, FieldButtonFile, buttonPush, "n", "press button N0 now")                       \
  X(36, ButtonCaption, FieldButtonFile, buttonCaption, "nt", "button N0 caption becomes T1")       \
  X(37, ButtonBold, FieldButtonFile, buttonBold, "nn", "button N0 caption bold when N1 = 1")       \
  X(38, ButtonItalic, FieldButtonFile, buttonItalic, "nn", "button N0 caption italic when N1 = 1") \
  X(39, ButtonUnderline, FieldButtonFile, buttonUnderline, "nn",                                   \
    "button N0 caption underlined when N1 = 1")                                                    \
  X(40, OpenOutputFile, FieldButtonFile, openOutputFile, "nt", "create file T1 as output file N0") \
  X(41, WriteLine, FieldButtonFile, writeLine, "nt",                                               \
    "write T1 and a carriage return to output file N0")                                            \
  X(42, WriteText, FieldButtonFile, writeText, "nt", "write T1 to output file N0")                 \
  X(43, CloseOutputFile, FieldButtonFile, closeOutputFile, "n", "close output file N0")            \
  X(44, OpenInputFile, FieldButtonFile, openInputFile, "nt", "open file T1 as input file N0")      \
  X(45, CloseInputFile, FieldButtonFile, closeInputFile, "n", "close input file N0")               \
  X(46, DeleteFile, FieldButtonFile, deleteFile, "t", "delete file T0")                            \
  X(47, SetFileType, FieldButtonFile, setFileType, "tt", "file T0 gets type code T1")              \
  X(48, SetFileCreator, FieldButtonFile, setFileCreator, "tt", "file T0 gets creator code T1")     \
  X(49, Return, Return, returnFromScript, "[x]",                                                   \
    "leave the script; returns operand 0 when it is the only one")                                 \
  X(50, SocketCreate, Socket, socketCreate, "n[n]",                                                \
    "new socket N0; direct when exactly two and N1 = 1")                                           \
  X(51, SocketConnectCmd, Socket, socketConnect, "ntn", "connect socket N0 to host T1, port N2")   \
  X(52, SocketSendCommand, Socket, socketSendCommand, "ntt",                                       \
    "send command T1 with data T2 on socket N0")                                                   \
  X(53, SocketClose, Socket, socketClose, "n", "close socket N0, keeping its number")              \
  X(54, SocketFree, Socket, socketFree, "n", "close socket N0 and free its number")                \
  X(55, SpriteCreate, Sprite, spriteCreate, "nt[nnnn]",                                            \
    "sprite N0 from library sprite T1; cut-out N2..N5 when exactly six")                           \
  X(56, SpriteReplace, Sprite, spriteReplace, "nt[n[nnn[n]]]",                                     \
    "sprite N0 gets library sprite T1; three: flag N2; six: cut N2..N5; seven: cut, flag N6")      \
  X(57, SpriteMoveTo, Sprite, spriteMoveTo, "nnn[n]",                                              \
    "move sprite N0 to N1, N2 [no-repaint flag]")                                                  \
  X(58, SpriteMoveBy, Sprite, spriteMoveBy, "nnn[n]",                                              \
    "move sprite N0 by N1, N2 [no-repaint flag]")                                                  \
  X(59, SpriteSetFade, Sprite, spriteSetFade, "nn[n]",                                             \
    "sprite N0 fade becomes N1 [no-repaint flag]")                                                 \
  X(60, SpriteSetTilesX, Sprite, spriteSetTilesX, "nn[n]",                                         \
    "sprite N0 horizontal tiles N1 [no-repaint flag]")                                             \
  X(61, SpriteSetTilesY, Sprite, spriteSetTilesY, "nn[n]",                                         \
    "sprite N0 vertical tiles N1 [no-repaint flag]")                                               \
  X(62, SpriteSetScaleX, Sprite, spriteSetScaleX, "nn[n]",                                         \
    "sprite N0 horizontal scale N1 % [no-repaint flag]")                                           \
  X(63, SpriteSetScaleY, Sprite, spriteSetScaleY, "nn[n]",                                         \
    "sprite N0 vertical scale N1 % [no-repaint flag]")                                             \
  X(64, SpriteSetScale, Sprite, spriteSetScale, "nn[n]",                                           \
    "sprite N0 scale N1 % both ways [no-repaint flag]")                                            \
  X(65, SpriteSetFlipX, Sprite, spriteSetFlipX, "nn[n]",                                           \
    "sprite N0 mirrored left-right when N1 = 1 [flag]")                                            \
  X(66, SpriteSetFlipY, Sprite, spriteSetFlipY, "nn[n]",                                           \
    "sprite N0 mirrored top-bottom when N1 = 1 [flag]")                                            \
  X(67, SpriteDelete, Sprite, spriteDelete, "n[n]", "delete sprite N0 [no-repaint flag]")          \
  X(68, SpriteHide, Sprite, spriteHide, "n[n]", "hide sprite N0 [no-repaint flag]")                \
  X(69, SpriteShow, Sprite, spriteShow, "n[n]", "show sprite N0 [no-repaint flag]")                \
  X(70, MovieOpen, Movie, movieOpen, "ntnnn[nn]",                                                  \
    "load movie T1 at top N2, left N3; five: controller N4; else width, height, controller")       \
  X(71, MoviePlay, Movie, moviePlay, "n", "show and play movie N0")                                \
  X(72, MovieStop, Movie, movieStop, "n", "stop and hide movie N0")                                \
  X(73, MovieUnload, Movie, movieUnload, "n", "hide, stop and unload movie N0")                    \
  X(74, MovieToggleLoop, Movie, movieToggleLoop, "n", "toggle looping of movie N0")                \
  X(75, SetNumberVariable, Assign, setNumberVariable, "vn", "number variable 0 = N1")              \
  X(76, TimerOff, Misc, timerOff, "", "stop the master timer")                                     \
  X(77, TimerOn, Misc, timerOn, "", "start the master timer repeating")                            \
  X(78, TimerPeriod, Misc, timerPeriod, "n", "master timer period becomes N0 ticks")               \
  X(79, TimerStop, Misc, timerStop, "", "stop the master timer and drop its script")               \
  X(80, ExitFor, Misc, exitFor, "", "leave the innermost FOR loop")                                \
  X(81, InsertNumber, Array, insertNumber, "#nn", "insert N2 into number array 0 as element N1")   \
  X(82, Beep, Misc, beep, "", "system beep")                                                       \
  X(85, RemoveNumber, Array, removeNumber, "#n", "remove element N1 of number array 0")            \
  X(86, For, For, forLoop, "vnns", "FOR variable 0 from N1 to N2 (up or down), body script 3")     \
  X(88, If, If, ifThen, "xrxrs[s]",                                                                \
    "IF 0 operator 1 against 2 (kind 3: 0 numbers, 2 texts): THEN script 4 [ELSE script 5]")       \
  X(90, If2, If, ifThen, "xrxrs[s]", "second code of IF; behaves exactly as code 88")              \
  X(91, TimerScriptCmd, Misc, timerScript, "ns",                                                   \
    "run script 1 every N0 ticks on the master timer")                                             \
  X(95, DrawOvalCmd, Draw, drawOval, "nnnn", "outline ellipse in x, y, width, height")             \
  X(96, SetColorCmd, Draw, setColor, "nnn", "drawing colour becomes red, green, blue")             \
  X(97, SetPenSizeCmd, Draw, setPenSize, "nn", "pen becomes width N0, height N1")                  \
  X(98, FillOvalCmd, Draw, fillOval, "nnnn", "filled ellipse in x, y, width, height")              \
  X(99, DrawRectCmd, Draw, drawRect, "nnnn", "rectangle outline x, y, width, height")              \
  X(100, FillRectCmd, Draw, fillRect, "nnnn", "filled rectangle x, y, width, height")              \
  X(101, DrawLineCmd, Draw, drawLine, "nnnn", "line from N0, N1 to N2, N3")                        \
  X(102, DrawTextCmd, Draw, drawText, "tnntn", "draw text T0 at N1, N2 in font T3, size N4")       \
  X(103, DrawRoundRectCmd, Draw, drawRoundRect, "nnnnnn",                                          \
    "rounded rectangle outline, corner N4 by N5")                                                  \
  X(104, FillRoundRectCmd, Draw, fillRoundRect, "nnnnnn",                                          \
    "filled rounded rectangle, corner N4 by N5")                                                   \
  X(105, RepaintCmd, Draw, repaint, "", "repaint the game window (needs no drawing context)")      \
  X(106, SocketWriteCmd, Socket, socketWrite, "nt", "write T1 to direct socket N0")                \
  X(107, DimStringArray, Array, dimStringArray, "$n", "text array 0 becomes N1 empty texts")       \
  X(108, InsertString, Array, insertString, "$nt", "insert T2 into text array 0 as element N1")    \
  X(109, RemoveString, Array, removeString, "$n", "remove element N1 of text array 0")             \
  X(110, AppendString, Array, appendString, "$t", "append T1 to text array 0")                     \
  X(111, SocketGroupClose, Socket, socketGroupClose, "nn",                                         \
    "close the socket group of sockets N0 to N1")                                                  \
  X(112, SetPixelCmd, Draw, setPixel, "nn", "pixel N0, N1 takes the drawing colour")               \
  X(113, SpriteSetTint, Sprite, spriteSetTint, "nnnnn[n]",                                         \
    "tint sprite N0 with red, green, blue N1..N3 at strength N4 [no-repaint flag]")                \
  X(114, DrawPictureFileCmd, Draw, drawPictureFile, "tnn", "draw picture file T0 at N1, N2")       \
  X(115, ResizeNumberArray, Array, resizeNumberArray, "#n",                                        \
    "number array 0 becomes N1 long, keeping elements")                                            \
  X(116, ResizeStringArray, Array, resizeStringArray, "$n",                                        \
    "text array 0 becomes N1 long, keeping elements")                                              \
  X(117, DrawSpritesCmd, Draw, drawSprites, "",                                                    \
    "draw the live sprites on the drawing context now")                                            \
  X(118, SpriteSetRotation, Sprite, spriteSetRotation, "nn[n]",                                    \
    "sprite N0 rotation N1 degrees [no-repaint flag]")                                             \
  X(119, SortArray, Array, sortArray, "a", "sort the whole array 0 into ascending order")          \
  X(120, ShuffleArray, Array, shuffleArray, "a", "shuffle the whole array 0 into random order")

// Each enumerator's value is its code, e.g. Cmd::If is 88 and Cmd::If2 is 90. Codes without a row
// have no enumerator, so a raw code cast to Cmd may hold a value with no name.
enum class Cmd : uint16_t {
#define QM_COMMAND_ENUM(code, name, family, handler, shape, meaning) name = code,
  QM_COMMAND_LIST(QM_COMMAND_ENUM)
#undef QM_COMMAND_ENUM
};

// One row per QM_COMMAND_LIST entry. The handler column is dropped, so the table describes
// commands but cannot run them.
struct CommandInfo {
  // Unique and below kFirstMethodCode, as the static_assert in CommandTable.cpp enforces.
  uint16_t code;
  // The row's name turned into a string, e.g. "If2" or "PlaySoundCmd". findCommandByName compares
  // against this exact spelling.
  const char* name;
  CommandFamily family;
  // Letters count positions and brackets do not. For example, "nt[nnnn]" allows six positions: a
  // number, a text, then four optional numbers, matching "exactly six" in SpriteCreate's meaning.
  // In "xrxrs[s]", positions 0 and 2 are operands, 1 and 3 raw values, 4 a script index and 5 an
  // optional script index.
  const char* shape;
  // N or T followed by k means position k read as a number or as a text. For example, in "nt"
  // rows, N0 is position 0 and T1 is position 1.
  const char* meaning;
};

// nullptr for codes without a command, method-call codes included.
const CommandInfo* findCommand(uint16_t code);
// Exact, case-sensitive match on the command name.
const CommandInfo* findCommandByName(std::string_view name);
// All commands, ascending by code.
std::span<const CommandInfo> allCommands();
// Returns the enumerator's own spelling, or "?" for a value outside the enum, e.g.
// static_cast<CommandFamily>(200).
const char* commandFamilyName(CommandFamily family);

}  // namespace qm
