#include "tests/fuzz/Mutator.h"

#include <algorithm>

namespace
{
// Bytes that parsers treat specially: XML markup, digits, signs, line breaks, extremes.
const uint8_t interestingBytes[] = { 0x00, 0x01, 0x7f, 0x80, 0xff, '<', '>', '/', '"', '&', ';', '=', '-',
                                     '.', '0', '9', 'e', '~', ' ', '\n', 0xc3, 0xe2 };
} // namespace

std::vector<uint8_t> Mutator::next (const std::vector<std::vector<uint8_t>>& corpus, size_t maxSize)
{
    auto input = corpus.empty() ? std::vector<uint8_t>() : corpus[below (corpus.size())];
    const int count = 1 + random.nextInt (4);
    for (int i = 0; i < count; ++i)
        mutateOnce (input, corpus);
    if (input.size() > maxSize)
        input.resize (maxSize);
    return input;
}

void Mutator::mutateOnce (std::vector<uint8_t>& input, const std::vector<std::vector<uint8_t>>& corpus)
{
    const auto at = below (input.size());
    switch (random.nextInt (8))
    {
        case 0: // flip one bit
            if (! input.empty())
                input[at] ^= (uint8_t) (1u << random.nextInt (8));
            break;
        case 1: // any byte
            if (! input.empty())
                input[at] = (uint8_t) random.nextInt (256);
            break;
        case 2: // a byte parsers care about
            if (! input.empty())
                input[at] = interestingBytes[below (sizeof (interestingBytes))];
            break;
        case 3: // cut the end off
            input.resize (below (input.size() + 1));
            break;
        case 4: // insert a few bytes
        {
            std::vector<uint8_t> bytes (1 + below (4));
            for (auto& b : bytes)
                b = random.nextBool() ? interestingBytes[below (sizeof (interestingBytes))] : (uint8_t) random.nextInt (256);
            input.insert (input.begin() + (std::ptrdiff_t) below (input.size() + 1), bytes.begin(), bytes.end());
            break;
        }
        case 5: // delete a run
            if (! input.empty())
                input.erase (input.begin() + (std::ptrdiff_t) at,
                             input.begin() + (std::ptrdiff_t) std::min (input.size(), at + 1 + below (16)));
            break;
        case 6: // repeat a run
            if (! input.empty())
            {
                const auto length = std::min (input.size() - at, 1 + below (32));
                const std::vector<uint8_t> run (input.begin() + (std::ptrdiff_t) at, input.begin() + (std::ptrdiff_t) (at + length));
                input.insert (input.begin() + (std::ptrdiff_t) below (input.size() + 1), run.begin(), run.end());
            }
            break;
        default: // splice: this input's start, another one's end
            if (! corpus.empty())
            {
                const auto& other = corpus[below (corpus.size())];
                input.resize (at);
                input.insert (input.end(), other.begin() + (std::ptrdiff_t) below (other.size() + 1), other.end());
            }
            break;
    }
}
