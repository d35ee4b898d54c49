// The texts every program on the sample application framework writes for its device lists and its keyboard help.
#pragma once

namespace Oru::Testing {

// Two fixed multi-line texts, each built from adjacent literals that the compiler joins into one
// string, so every row needs its own \n. The padding between columns is part of the value, and
// realigning a row changes what an exact comparison accepts.
inline const char* const SampleDeviceSyntax = "to accept specific modules, use device X Y\n"
                                              "to reject specific modules, use reject X Y\n"
                                              "valid device names first letter, long name or alias:\n"
                                              "A A 10Buttons    10\n"
                                              "G G_10ButtonsV2  10V2\n"
                                              "B B 7Buttons     W\n"
                                              "C C TBar         Tbar\n"
                                              "D D Jog          Jog\n"
                                              "E E 10Buttons    E-10Keys\n"
                                              "F F 4Buttons     F-4Keys\n";

// The level name NoLog is a literal part of the last row, so help output that names another level
// does not equal this text.
inline const char* const SampleHelp = "On connected keyboard press:\n"
                                      "  ? or I to display this help again\n"
                                      "  c to clear text\n"
                                      "  l L to increment/decrement the logging level NoLog\n";

} // namespace Oru::Testing
