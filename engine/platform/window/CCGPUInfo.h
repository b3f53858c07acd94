#pragma once
// Reads what the OpenGL driver offers into the engine's configuration.
namespace q2d {

// With the view's context current: the driver's strings and limits, from which the configuration
// derives its support flags. Nothing without a context.
void ccGatherGPUInfo();

}  // namespace q2d
