// What every program (editor, CLI, replay runner, tests) does before any
// screen or format is used: the module start-ups, in a fixed order.
#pragma once

void StartModules();
