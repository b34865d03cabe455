/*
 * Passes engine callbacks on synchronously, so a slow listener holds up those added after it and
 * the engine itself.
 */
#pragma once

#include "nyrolink/marketengine.h"

#include <vector>

namespace nyro {

// Hands what the engine produces to several listeners, in the order added.
class EngineFanout : public EngineListener {
public:
    void add(EngineListener* l) { listeners_.push_back(l); }

    void onUpdate(int index) override
    {
        for (EngineListener* l : listeners_)
            l->onUpdate(index);
    }
    void onHeadline(const Headline& h) override
    {
        for (EngineListener* l : listeners_)
            l->onHeadline(h);
    }
    void onSecond() override
    {
        for (EngineListener* l : listeners_)
            l->onSecond();
    }
    void onRemakeEnded(int index) override
    {
        for (EngineListener* l : listeners_)
            l->onRemakeEnded(index);
    }
    void onNewDay() override
    {
        for (EngineListener* l : listeners_)
            l->onNewDay();
    }

private:
    // Not owned: each must outlive the last callback, as there is no way to remove one. Adding one
    // during a callback could invalidate the running loop's iterators.
    std::vector<EngineListener*> listeners_;
};

} // namespace nyro
