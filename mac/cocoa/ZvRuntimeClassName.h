#pragma once

// Names of classes registered with the object runtime at run time: a fixed root and the lower-case
// hexadecimal text of a 64-bit number from the toolkit's system random generator, so that two modules of
// this system in one process never register the same name.
//
// Threads: any.

#include <string>

std::string zvRuntimeClassName(const char* root);
