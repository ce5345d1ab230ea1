#pragma once
// The message schema shared with the game server: one class per message of package farm_pb,
// the msgId enum (cmdLoginReq ...) and the named constants of every other enum.
//
// Never pull the namespace in with `using namespace farm_pb;`: bare enum constants such as
// `ok`, `load`, `cancel` and `done` would land in the enclosing scope.
#include "farm_pb.pb.h"
