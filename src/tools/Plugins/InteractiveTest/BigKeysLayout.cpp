// The "BigKeys" icon layout has no code beyond its header.
#include "InteractiveTest/BigKeysLayout.h"
