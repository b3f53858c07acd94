#pragma once
// Fills the director's entries for the view and the accelerometer (engine/nodes/CCEngineSeams.h)
// and, once a GL context exists, for Dear ImGui.
namespace q2d {

// The view, accelerometer, GL, GPU information and statistics entries; safe to call again.
void ccInstallWindowSeams();

// Creates Dear ImGui's renderer objects with the view's context current, and fills the
// director's Dear ImGui entries. Once per process.
void ccCreateImGuiRenderer();

}  // namespace q2d
