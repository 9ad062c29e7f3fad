// Files compiled into the program (resources/), opened by name.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/stream.h"

std::unique_ptr<TStream> OpenResource(const std::string& name);
bool ResourceExists(const std::string& name);
std::vector<std::string> ResourceNames();
