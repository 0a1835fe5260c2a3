#include "engine/PitchShifter.h"

#include "engine/DelayLineReads.h"

#include <algorithm>
#include <cmath>

namespace
{
int nextPowerOfTwo (int value)
{
    int size = 1;
    while (size < value)
        size <<= 1;
    return size;
}


// Copies n values into a ring at `first`, wrapping at its end.
void copyIntoRing (const float* source, float* ring, int ringSize, int first, int n)
{
    const int beforeEnd = std::min (n, ringSize - first);
    std::copy (source, source + beforeEnd, ring + first);
    std::copy (source + beforeEnd, source + n, ring);
}
} // namespace

int PitchShifter::baseDelayFor (double rate) noexcept
{
    return std::max (8, (int) std::lround (rate * 0.008));
}

void PitchShifter::prepare (double newSampleRate, int numChannels)
{
    sampleRate = newSampleRate;
    baseDelay = baseDelayFor (sampleRate);
    fineWindow = std::max (16, (int) std::lround (sampleRate * 0.008));

    // 0.4 s covers the longest read: 220 ms grain + 8 ms base + 8 ms splice offset.
    bufferSize = nextPowerOfTwo ((int) std::ceil (sampleRate * 0.4) + 16);
    bufferMask = bufferSize - 1;

    const auto lineLength = (size_t) (bufferSize + guardSamples);
    delayLines.assign ((size_t) std::max (1, numChannels), std::vector<float> (lineLength, 0.0f));
    monoAnalysis.assign ((size_t) bufferSize, 0.0f);
    quarterAnalysis.assign ((size_t) bufferSize / 4, 0.0f);
    quarterMask = bufferSize / 4 - 1;
    quarterWindow = std::max (8, fineWindow / 4);
    // Room for the candidates rounded up to sixteen, as the coarse search takes them.
    const auto coarseCandidates = (size_t) ((2 * baseDelay) / 4 + 1 + 15) & ~(size_t) 15;
    coarseCandidate.assign (coarseCandidates + (size_t) quarterWindow + 3, 0.0f);
    coarseSumAB.assign (coarseCandidates, 0.0f);
    coarseSumAA.assign (coarseCandidates, 0.0f);
    coarseReference.assign ((size_t) quarterWindow, 0.0f);

    for (auto* chunk : { &chunkGrain, &chunkIncrement, &chunkPhase, &chunkPhaseB, &chunkOffsetA,
                         &chunkOffsetB, &chunkDelayA, &chunkDelayB, &chunkDryDelay })
        chunk->assign ((size_t) maxChunk, 0.0);
    for (auto* chunk : { &chunkBlend, &gainA, &gainB, &monoScratch, &wetScratch })
        chunk->assign ((size_t) maxChunk, 0.0f);
    for (auto* indices : { &dryIndex, &tapIndexA, &tapIndexB })
        indices->assign ((size_t) maxChunk, 0);
    for (auto* weights : { &dryWeights, &tapWeightsA, &tapWeightsB })
        weights->assign ((size_t) maxChunk * 4, 0.0f);

    targetGrain = sampleRate * 0.06;
    reset();
}

void PitchShifter::reset()
{
    for (auto& line : delayLines)
        std::fill (line.begin(), line.end(), 0.0f);

    std::fill (monoAnalysis.begin(), monoAnalysis.end(), 0.0f);
    std::fill (quarterAnalysis.begin(), quarterAnalysis.end(), 0.0f);
    quarterAccumulator = 0.0f;
    previousPhaseB = 0.5; // so tap B does not count as wrapped on the first sample
    currentGrain = targetGrain;
    writeIndex = 0;
    phaseA = previousPhaseA = 0.0;
    offsetA = offsetB = 0.0;
    wasShifting = false;
    dryBlend = 1.0f;
    blendSettled = false;
}

void PitchShifter::setTargetGrain (double samples)
{
    targetGrain = samples;

    if (! (currentGrain > 0.0))
        currentGrain = samples;
}

void PitchShifter::process (float* const* io, float* const* dryOut, int numChannels, int numSamples,
                            const float* ratios, bool needDry)
{
    const int channels = std::min (numChannels, (int) delayLines.size());

    // In chunks: a chunk's input is written first, then its tap state is worked out sample by
    // sample, then its reads are planned and every channel is rendered from the plan. A chunk
    // is far shorter than the ring's spare room, so writing it ahead never overwrites anything
    // a read or a splice search of that chunk needs.
    for (int start = 0; start < numSamples; start += maxChunk)
    {
        const int n = std::min (maxChunk, numSamples - start);
        const int firstWrite = writeIndex;

        writeInputs (io, channels, start, n);
        advanceTaps (ratios + start, n);
        planReads (firstWrite, n, needDry);

        for (int ch = 0; ch < channels; ++ch)
            renderChannel (delayLines[(size_t) ch].data(), io[ch] + start, dryOut[ch] + start, n, needDry);
    }
}

void PitchShifter::writeInputs (float* const* io, int channels, int start, int n)
{
    const int first = writeIndex;
    float* mono = monoScratch.data();
    if (channels == 0)
        std::fill (mono, mono + n, 0.0f); // nothing written: the analysis hears silence

    for (int ch = 0; ch < channels; ++ch)
    {
        const float* in = io[ch] + start;
        float* line = delayLines[(size_t) ch].data();
        copyIntoRing (in, line, bufferSize, first, n);
        std::copy (line, line + guardSamples, line + bufferSize);

        for (int i = 0; i < n; ++i)
            mono[i] = ch == 0 ? in[i] : mono[i] + in[i];
    }

    const float inverse = 1.0f / (float) std::max (1, channels);
    for (int i = 0; i < n; ++i)
        mono[i] *= inverse;
    copyIntoRing (mono, monoAnalysis.data(), bufferSize, first, n);

    // The quarter-rate signal: the mean of every aligned group of four.
    int i = 0;
    for (; i < n && ((first + i) & 3) != 0; ++i)
        quarterAccumulator += mono[i];
    if (i > 0 && ((first + i) & 3) == 0)
    {
        quarterAnalysis[(size_t) (((first + i - 1) >> 2) & quarterMask)] = quarterAccumulator * 0.25f;
        quarterAccumulator = 0.0f;
    }
    for (; i + 4 <= n; i += 4)
        quarterAnalysis[(size_t) (((first + i) >> 2) & quarterMask)] = (((mono[i] + mono[i + 1]) + mono[i + 2]) + mono[i + 3]) * 0.25f;
    for (; i < n; ++i)
        quarterAccumulator += mono[i];
}

void PitchShifter::planReads (int firstWrite, int n, bool needDry)
{
    // What the chunk reads: only the dry position while the blend is (nearly) all dry, only
    // the taps while it is (nearly) all wet and the caller has no use for the dry signal.
    const float* blends = chunkBlend.data();
    int anyDry = needDry ? 1 : 0, allDry = 1, allWet = 1;
    for (int i = 0; i < n; ++i)
    {
        anyDry |= (int) (blends[i] > 0.0005f);
        allDry &= (int) (blends[i] > 0.9995f);
        allWet &= (int) (blends[i] <= 0.0005f);
    }
    chunkReadsDry = anyDry != 0;
    chunkMode = allDry != 0 ? ChunkMode::dryOnly : allWet != 0 ? ChunkMode::wetOnly : ChunkMode::blended;

    // The planning works in fours; the chunk arrays have room for that.
    const int padded = (n + 3) & ~3;
    const double base = baseDelay + 2;

    if (chunkReadsDry)
    {
        // A settled grain keeps the dry delay still: one plan, read sliding one sample on each time.
        const int planned = grainSettled ? 1 : padded;
        for (int i = 0; i < planned; ++i)
            chunkDryDelay[(size_t) i] = chunkGrain[(size_t) i] * 0.5 + base;
        delayreads::planReads (chunkDryDelay.data(), nullptr, firstWrite, bufferMask, (planned + 3) & ~3,
                               dryIndex.data(), dryWeights.data());
    }

    if (chunkMode != ChunkMode::dryOnly)
    {
        // A tap's weight is 0 exactly where its phase wraps, so its jump is never heard.
        const double* phase = chunkPhase.data();
        float* weightA = gainA.data();
        float* weightB = gainB.data();
        for (int i = 0; i < padded; ++i)
        {
            weightA[i] = raisedCosine ((float) phase[i]);
            weightB[i] = 1.0f - weightA[i];
        }

        delayreads::planReads (chunkDelayA.data(), gainA.data(), firstWrite, bufferMask, padded, tapIndexA.data(), tapWeightsA.data());
        delayreads::planReads (chunkDelayB.data(), gainB.data(), firstWrite, bufferMask, padded, tapIndexB.data(), tapWeightsB.data());
    }
}

void PitchShifter::readDry (const float* line, float* dry, int n) const noexcept
{
    if (! grainSettled)
    {
        delayreads::readOne (line, dryIndex.data(), dryWeights.data(), dry, n);
        return;
    }

    // Up to the end of the ring, then on from its start.
    const int first = dryIndex[0];
    const int beforeEnd = std::min (n, bufferSize - first);
    delayreads::readSliding (line, first, dryWeights.data(), dry, beforeEnd);
    delayreads::readSliding (line, 0, dryWeights.data(), dry + beforeEnd, n - beforeEnd);
}

void PitchShifter::renderChannel (const float* line, float* out, float* dryOut, int n, bool needDry)
{
    if (chunkReadsDry)
        readDry (line, dryOut, n);
    else
        std::fill (dryOut, dryOut + n, 0.0f);

    if (chunkMode == ChunkMode::dryOnly)
    {
        std::copy (dryOut, dryOut + n, out);
        return;
    }

    const auto readTaps = [&] (float* wet)
    {
        delayreads::readTwo (line, tapIndexA.data(), tapWeightsA.data(), tapIndexB.data(), tapWeightsB.data(), wet, n);
    };

    if (chunkMode == ChunkMode::wetOnly)
    {
        readTaps (out);
        return;
    }

    float* wet = wetScratch.data();
    readTaps (wet);

    for (int i = 0; i < n; ++i)
    {
        const float blend = chunkBlend[(size_t) i];
        const float dry = needDry || blend > 0.0005f ? dryOut[i] : 0.0f;
        const float mixed = blend > 0.0005f ? wet[i] + (dry - wet[i]) * blend : wet[i];
        out[i] = blend <= 0.9995f ? mixed : dry;
        dryOut[i] = dry;
    }
}
