#pragma once

#include <memory>
#include <string>
#include <vector>

// A pitch shifter under test, processing blocks in place at a fixed shift.
class ShiftEngine
{
public:
    virtual ~ShiftEngine() = default;

    virtual std::string name() const = 0;
    virtual void prepare (double sampleRate, int numChannels, int blockSize, double semitones) = 0;
    virtual void process (float* const* channels, int numChannels, int numSamples) = 0;

    // What the engine tells its host about its delay, in samples.
    virtual int reportedLatency() const = 0;
};

enum class EngineKind
{
    vexotune,          // the whole processBlock: wheel at the shift, automation on (steps at 0 st)
    vexotuneSequence,  // the whole processBlock: a tempo-synced 8-step pattern with glide
    pitchShifter,      // the shifter alone at a constant ratio
    rubberBandFaster,  // Rubber Band R2, real-time
    rubberBandFiner,   // Rubber Band R3, real-time
    soundTouch,
    copy               // the floor: a plain copy of the buffers
};

std::unique_ptr<ShiftEngine> makeEngine (EngineKind kind);

// The engines compared in the quality sheet (the processor, the anchors).
std::vector<EngineKind> comparedEngines();

// Sets the grain of a vexotune engine (ms); ignored by the others.
void setEngineGrain (ShiftEngine& engine, float milliseconds);
