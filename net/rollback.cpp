#include "net/rollback.h"

#include <cstring>

#include "sound/sound_effects.h"

namespace {

constexpr JournalTick Centred = RollbackStartReading;

Rollback* running = nullptr;
long runningTick = 0;

bool sameInput(const JournalTick& a, const JournalTick& b) { return a.x == b.x && a.y == b.y && a.mask == b.mask; }

// A sound the tick's run asks for: written down for the trace, and heard
// unless an earlier run of this tick was heard making it already.
void hearSound(int slot, int volume)
{
    RollbackTick& tick = rollbackTick(*running, runningTick);
    if (tick.soundCount < RollbackSoundsPerTick) {
        tick.soundSlot[tick.soundCount] = slot;
        tick.soundVolume[tick.soundCount] = volume;
        ++tick.soundCount;
    }
    const unsigned bit = slot >= 0 && slot < 32 ? 1u << slot : 0u;
    if (running->playSounds && !(tick.heardSlots & bit)) playHeldSound(slot, volume);
    tick.heardSlots |= bit;
}

const JournalTick& remoteBest(const Rollback& r, const RollbackTick& tick)
{
    const int remote = 1 - r.localSide;
    return tick.known[remote] ? tick.inputs[remote] : r.lastRemote;
}

// Runs tick `present` from the match records as they stand.
void runPresentTick(Rollback& r)
{
    RollbackTick& tick = rollbackTick(r, r.present);
    const int remote = 1 - r.localSide;
    tick.ranRemote = remoteBest(r, tick);
    JournalTick inputs[2];
    inputs[r.localSide] = tick.inputs[r.localSide];
    inputs[remote] = tick.ranRemote;
    saveMatch(tick.before);
    tick.soundCount = 0;
    running = &r;
    runningTick = r.present;
    void (*const listener)(int, int) = soundPlayListener;
    const bool held = soundsHeldBack;
    soundPlayListener = hearSound;
    soundsHeldBack = true;
    r.step(inputs);
    soundPlayListener = listener;
    soundsHeldBack = held;
    running = nullptr;
    ++r.present;
}

}  // namespace

void startRollback(Rollback& r, int localSide, int inputDelay, RollbackStep step)
{
    const RollbackConfirm confirm = r.confirm;
    void* const context = r.confirmContext;
    const bool playSounds = r.playSounds;
    std::memset(static_cast<void*>(&r), 0, sizeof r);
    r.confirm = confirm;
    r.confirmContext = context;
    r.playSounds = playSounds;
    r.localSide = localSide;
    r.inputDelay = inputDelay < 0 ? 0 : inputDelay > MaxInputDelay ? MaxInputDelay : inputDelay;
    r.step = step;
    saveMatch(r.now);
    // The local ticks before the first reading: the centred cursor, nothing
    // held. They go to the other side like any (its delay may differ).
    for (long t = 0; t < r.inputDelay; ++t) {
        RollbackTick& tick = rollbackTick(r, t);
        tick.inputs[localSide] = Centred;
        tick.known[localSide] = true;
    }
    r.localNext = r.inputDelay;
    r.remoteFrontier = 0;
    r.lastRemote = Centred;
}

bool rollbackHasRoom(const Rollback& r)
{
    // The reading lets tick localNext - inputDelay run.
    return r.localNext - r.inputDelay + 1 - r.remoteFrontier <= RollbackWindow;
}

bool addLocalReading(Rollback& r, const JournalTick& reading)
{
    if (!rollbackHasRoom(r)) {
        ++r.waits;
        advanceRollback(r);
        return false;
    }
    RollbackTick& tick = rollbackTick(r, r.localNext);
    tick.inputs[r.localSide] = reading;
    tick.known[r.localSide] = true;
    ++r.localNext;
    advanceRollback(r);
    return true;
}

bool addRemoteInput(Rollback& r, long tick, const JournalTick& input)
{
    const int remote = 1 - r.localSide;
    if (tick < r.remoteFrontier) return false;
    // Slots from `confirmed` on hold one tick each; beyond a ring they
    // would take the place of a tick still needed.
    if (tick >= r.confirmed + RollbackRing) {
        ++r.farInputs;
        return false;
    }
    RollbackTick& slot = rollbackTick(r, tick);
    if (slot.known[remote]) return false;
    slot.inputs[remote] = input;
    slot.known[remote] = true;
    while (r.remoteFrontier < r.confirmed + RollbackRing && rollbackTick(r, r.remoteFrontier).known[remote]) {
        r.lastRemote = rollbackTick(r, r.remoteFrontier).inputs[remote];
        ++r.remoteFrontier;
    }
    return true;
}

void advanceRollback(Rollback& r)
{
    restoreMatch(r.now);
    // Back to the first tick whose run took an input other than the best
    // known now, and forward again from there.
    long from = r.present;
    for (long t = r.confirmed; t < r.present; ++t) {
        const RollbackTick& tick = rollbackTick(r, t);
        if (!sameInput(remoteBest(r, tick), tick.ranRemote)) {
            from = t;
            break;
        }
    }
    if (from < r.present) {
        const long target = r.present;
        restoreMatch(rollbackTick(r, from).before);
        r.present = from;
        ++r.rollbacks;
        r.ticksRerun += target - from;
        while (r.present < target) runPresentTick(r);
    }
    // The new ticks: those the readings have reached, within the window.
    while (r.present < r.localNext - r.inputDelay && r.present + 1 - r.remoteFrontier <= RollbackWindow)
        runPresentTick(r);
    saveMatch(r.now);
    // The confirmed ticks, in order, each once; their slots are then free.
    while (r.confirmed < r.present && r.confirmed < r.remoteFrontier) {
        RollbackTick& tick = rollbackTick(r, r.confirmed);
        const MatchSnapshot& after = r.confirmed + 1 < r.present ? rollbackTick(r, r.confirmed + 1).before : r.now;
        if (r.confirm) r.confirm(r.confirmContext, r.confirmed, tick, after);
        tick.known[0] = tick.known[1] = false;
        tick.heardSlots = 0;
        ++r.confirmed;
    }
}
