#pragma once
// A plain socket probe, apart from the program's own socket layer.

#include <string>

// Connects to the loopback port, sends request (if any) and returns what
// arrives first (waiting up to ten seconds); empty when nothing came.
std::string FirstReply(int port, const std::string& request);
