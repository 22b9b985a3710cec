// Steps <-> script lines. Each step is written as a block of exactly seven lines in
// the runner's script language, and a file is read back purely by counting lines,
// seven to a step.
#pragma once

#include <string>

#include "plotwick/TestStep.h"

namespace plotwick {

constexpr int kLinesPerStep = 7;

// Appends the step's seven lines (each ending in "\n") to text and traces the whole
// text. Returns 1.
int WriteStep(const TestStep& step, std::string& text);

// Sets the fields that the block's lines determine; the others keep their values.
// The block is seven lines, each with its line feed. Never fails; returns 1.
int ReadStep(TestStep& step, const std::string& block);

// Writes the blocks of all steps to path. The new text goes to a file beside path
// that then replaces it, so a failure never destroys what path held. On failure
// returns false with the reason (CP932) in *reason; steps are never changed.
bool SaveStepFile(const std::string& path, const StepList& steps, std::string* reason = nullptr);

// Replaces steps with the steps read from path. False, with steps untouched, when
// the file cannot be read. Lines are read whole, whatever their length; a CR LF pair
// reads as LF; a last group of fewer than seven lines is dropped.
bool LoadStepFile(const std::string& path, StepList& steps);

}  // namespace plotwick
