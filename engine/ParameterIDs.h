#pragma once

// String IDs of the plug-in's parameters: the vocabulary shared by the engine, the editor,
// presets and the host state.
namespace ParameterIDs
{
inline constexpr const char* wheel = "wheel";
inline constexpr const char* lowLimit = "lowLimit";
inline constexpr const char* highLimit = "highLimit";
inline constexpr const char* automation = "auto";
inline constexpr const char* mode = "mode";
inline constexpr const char* steps = "steps";
inline constexpr const char* sync = "sync";
inline constexpr const char* division = "division";
inline constexpr const char* rateMs = "rateMs";
inline constexpr const char* glide = "glide";
inline constexpr const char* snap = "snap";
inline constexpr const char* grain = "grain";
inline constexpr const char* mix = "mix";
inline constexpr const char* output = "output";
inline constexpr const char* spring = "spring";
inline constexpr const char* glideSync = "glideSync";
inline constexpr const char* glidePct = "glidePct";
inline constexpr const char* glideCurve = "glideCurve";
inline constexpr const char* fine = "fine";
inline constexpr const char* intensity = "intensity";
} // namespace ParameterIDs
