// Process-block must not allocate and must not lock. This executable replaces the global
// operator new/delete and the malloc family, and wraps the pthread lock functions (see
// CMakeLists.txt), counting calls made on the calling thread while a block is processed.
#include "processor/KitProcessor.h"

#include <gtest/gtest.h>

#include <execinfo.h>
#include <malloc.h>
#include <pthread.h>
#include <semaphore.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <new>

// ---------------------------------------------------------------------------------------------
// Counting, per thread. Only plain thread_locals with constant initialisers: they live in the
// executable's static TLS block, so touching them cannot allocate.
namespace
{
// True only between Probe::begin and Probe::end on this thread; other threads have their own copy,
// which stays false.
thread_local bool counting = false;
// Set while a call is being recorded. backtrace may allocate or lock by itself, and without this
// flag those calls would be counted and re-enter noteCall.
thread_local bool insideHook = false;
thread_local unsigned long heapCalls = 0;
thread_local unsigned long lockCalls = 0;
thread_local void* firstTrace[32];
thread_local int firstTraceDepth = 0;

// Every hook below reports here before it does its work, so a request that then fails is counted
// too.
inline void noteCall (unsigned long& counter) noexcept
{
    if (! counting || insideHook)
        return;
    insideHook = true;
    ++counter;
    // Only the first call of a window keeps its stack; later ones just add to the counter.
    if (firstTraceDepth == 0)
        firstTraceDepth = backtrace (firstTrace, 32);
    insideHook = false;
}
} // namespace

extern "C"
{
// glibc's own entry points. The replacements forward to these, since calling malloc or free by the
// public name would lead straight back into the hooks.
void* __libc_malloc (size_t);
void* __libc_calloc (size_t, size_t);
void* __libc_realloc (void*, size_t);
void __libc_free (void*);
void* __libc_memalign (size_t, size_t);

void* malloc (size_t size) noexcept
{
    noteCall (heapCalls);
    return __libc_malloc (size);
}

void* calloc (size_t count, size_t size) noexcept
{
    noteCall (heapCalls);
    return __libc_calloc (count, size);
}

void* realloc (void* p, size_t size) noexcept
{
    // Counts as one call, whether the block grows, shrinks or moves.
    noteCall (heapCalls);
    return __libc_realloc (p, size);
}

void free (void* p) noexcept
{
    // Freeing null releases nothing, so it is not counted.
    if (p != nullptr)
        noteCall (heapCalls);
    __libc_free (p);
}

int posix_memalign (void** out, size_t alignment, size_t size) noexcept
{
    noteCall (heapCalls);
    // POSIX wants a power of two that is a multiple of the pointer size, and wants errors
    // returned, not set in errno. An alignment of 24 fails, as 24 & 23 is 16. On either error *out
    // stays untouched.
    if (alignment < sizeof (void*) || (alignment & (alignment - 1)) != 0)
        return EINVAL;
    void* p = __libc_memalign (alignment, size);
    if (p == nullptr)
        return ENOMEM;
    *out = p;
    return 0;
}

void* aligned_alloc (size_t alignment, size_t size) noexcept
{
    noteCall (heapCalls);
    return __libc_memalign (alignment, size);
}

void* memalign (size_t alignment, size_t size) noexcept
{
    noteCall (heapCalls);
    return __libc_memalign (alignment, size);
}

void* valloc (size_t size) noexcept
{
    noteCall (heapCalls);
    // valloc means page-aligned memory, so the page size serves as the alignment.
    return __libc_memalign ((size_t) sysconf (_SC_PAGESIZE), size);
}

// Lock functions, wrapped by the linker (-Wl,--wrap=name): __real_name is the C library's.
#define THUDWORK_WRAP_LOCK(name, params, args)      \
    int __real_##name params;                       \
    int __wrap_##name params                        \
    {                                               \
        noteCall (lockCalls);                       \
        return __real_##name args;                  \
    }

// Unlock functions are not in the list, so a lock and its unlock count as one. The try variants
// count even when they do not get the lock.
THUDWORK_WRAP_LOCK (pthread_mutex_lock, (pthread_mutex_t* m), (m))
THUDWORK_WRAP_LOCK (pthread_mutex_trylock, (pthread_mutex_t* m), (m))
THUDWORK_WRAP_LOCK (pthread_mutex_timedlock, (pthread_mutex_t* m, const struct timespec* t), (m, t))
THUDWORK_WRAP_LOCK (pthread_rwlock_rdlock, (pthread_rwlock_t* l), (l))
THUDWORK_WRAP_LOCK (pthread_rwlock_wrlock, (pthread_rwlock_t* l), (l))
THUDWORK_WRAP_LOCK (pthread_rwlock_tryrdlock, (pthread_rwlock_t* l), (l))
THUDWORK_WRAP_LOCK (pthread_rwlock_trywrlock, (pthread_rwlock_t* l), (l))
THUDWORK_WRAP_LOCK (pthread_cond_wait, (pthread_cond_t* c, pthread_mutex_t* m), (c, m))
THUDWORK_WRAP_LOCK (pthread_cond_timedwait, (pthread_cond_t* c, pthread_mutex_t* m, const struct timespec* t), (c, m, t))
THUDWORK_WRAP_LOCK (pthread_spin_lock, (pthread_spinlock_t* l), (l))
THUDWORK_WRAP_LOCK (sem_wait, (sem_t* s), (s))
THUDWORK_WRAP_LOCK (sem_timedwait, (sem_t* s, const struct timespec* t), (s, t))
#undef THUDWORK_WRAP_LOCK
}

// Goes to __libc_malloc directly, because going through malloc above would count each new twice.
// Size 0 becomes 1, since new must return a non-null pointer even for an empty request.
void* operator new (std::size_t size)
{
    noteCall (heapCalls);
    if (void* p = __libc_malloc (size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}
// The array forms forward to the single-object forms and leave the counting to them, so each new[]
// counts once.
void* operator new[] (std::size_t size) { return operator new (size); }
// Reports failure by returning null, where the throwing form raises bad_alloc.
void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    noteCall (heapCalls);
    return __libc_malloc (size == 0 ? 1 : size);
}
void* operator new[] (std::size_t size, const std::nothrow_t& t) noexcept { return operator new (size, t); }
// For types aligned more strictly than plain new guarantees.
void* operator new (std::size_t size, std::align_val_t a)
{
    noteCall (heapCalls);
    if (void* p = __libc_memalign ((size_t) a, size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}
void* operator new[] (std::size_t size, std::align_val_t a) { return operator new (size, a); }
void* operator new (std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept
{
    noteCall (heapCalls);
    return __libc_memalign ((size_t) a, size == 0 ? 1 : size);
}
void* operator new[] (std::size_t size, std::align_val_t a, const std::nothrow_t& t) noexcept { return operator new (size, a, t); }

// All the delete forms below end here. That works for the aligned ones too, because glibc's free
// takes blocks from both __libc_malloc and __libc_memalign.
void operator delete (void* p) noexcept
{
    if (p != nullptr)
        noteCall (heapCalls);
    __libc_free (p);
}
void operator delete[] (void* p) noexcept { operator delete (p); }
void operator delete (void* p, std::size_t) noexcept { operator delete (p); }
void operator delete[] (void* p, std::size_t) noexcept { operator delete (p); }
void operator delete (void* p, const std::nothrow_t&) noexcept { operator delete (p); }
void operator delete[] (void* p, const std::nothrow_t&) noexcept { operator delete (p); }
void operator delete (void* p, std::align_val_t) noexcept { operator delete (p); }
void operator delete[] (void* p, std::align_val_t) noexcept { operator delete (p); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept { operator delete (p); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept { operator delete (p); }
void operator delete (void* p, std::align_val_t, const std::nothrow_t&) noexcept { operator delete (p); }
void operator delete[] (void* p, std::align_val_t, const std::nothrow_t&) noexcept { operator delete (p); }

// ---------------------------------------------------------------------------------------------
namespace
{
using thud::KitProcessor;

struct Counts
{
    unsigned long heap = 0, locks = 0;
};

// Opens and closes a counting window. Both calls must come from the thread whose work is measured,
// as the counters are per thread, and each begin discards the results of the window before.
class Probe
{
public:
    static void begin() noexcept
    {
        heapCalls = 0;
        lockCalls = 0;
        firstTraceDepth = 0;
        // Switched on last, after the counters and the trace are reset.
        counting = true;
    }

    static Counts end() noexcept
    {
        // Switched off first, so nothing done with the result is counted.
        counting = false;
        return { heapCalls, lockCalls };
    }

    // Where the first counted call of the last window came from (no allocation here).
    static void printFirstTrace()
    {
        if (firstTraceDepth > 0)
            backtrace_symbols_fd (firstTrace, firstTraceDepth, STDERR_FILENO);
    }
};

// Volatile, so the compiler must really store each pointer and cannot drop a new and delete pair
// as having no effect.
void* volatile sink = nullptr;

// The probe must see what it is meant to see, or a zero below would prove nothing.
TEST (AllocationProbe, CountsHeapAndLockCallsOnThisThread)
{
    {
        void* warm[1];
        backtrace (warm, 1);   // loads the unwinder outside any window
    }
    Probe::begin();
    sink = new int (3);
    delete static_cast<int*> (sink);
    sink = std::malloc (64);
    std::free (sink);
    {
        // The inner scope makes the vector free its memory before the window closes.
        std::vector<float> grows;
        grows.resize (1000);
        sink = grows.data();
    }
    auto counts = Probe::end();
    // Six calls at least: new, delete, malloc, free, and the vector's allocation and release.
    EXPECT_GE (counts.heap, 6u);
    EXPECT_EQ (counts.locks, 0u);

    std::mutex m;
    juce::CriticalSection section;
    Probe::begin();
    m.lock();
    m.unlock();
    section.enter();
    section.exit();
    counts = Probe::end();
    // One lock from std::mutex and one from CriticalSection, which is a pthread mutex on this
    // platform.
    EXPECT_GE (counts.locks, 2u);

    Probe::begin();
    // The string outlives the window, so its release is not counted and only an allocation can be
    // expected.
    juce::String text ("a string long enough to be allocated");
    text << " and grown";
    sink = (void*) text.toRawUTF8();
    counts = Probe::end();
    EXPECT_GE (counts.heap, 1u);

    // Nothing is counted outside a window.
    Probe::begin();
    // The empty window leaves the counter at 0 and counting off, so the new and delete after it
    // must not move it.
    Probe::end();
    sink = new int (4);
    delete static_cast<int*> (sink);
    EXPECT_EQ (heapCalls, 0u);
}

// A host that is always playing at a fixed 174 BPM, so the processor has a play head to ask during
// the block.
struct Tempo final : juce::AudioPlayHead
{
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setBpm (174.0);
        info.setIsPlaying (true);
        return info;
    }
};

// A processor with buffers for up to 4096 samples on 14 channels, all made outside the windows.
class AudioThread : public testing::Test
{
protected:
    static constexpr int maxBlock = 4096;

    void SetUp() override
    {
        // Repeated for each test, because a test may run alone and the first backtrace must not
        // load its library inside a window.
        void* warm[1];
        backtrace (warm, 1);
        for (auto& ch : storage)
            ch.assign ((size_t) maxBlock, 0.0f);
        for (size_t i = 0; i < storage.size(); ++i)
            pointers[i] = storage[i].data();
        processor.setPlayHead (&tempo);
        prepare();
    }

    void prepare()
    {
        processor.setRateAndBufferSizeDetails (48000.0, maxBlock);
        processor.prepareToPlay (48000.0, maxBlock);
    }

    void set (const char* id, float real)
    {
        auto* p = processor.getParameters().getParameter (id);
        ASSERT_NE (p, nullptr) << id;
        // The host-side setter takes a normalised 0 to 1 value, so the real one is converted
        // through the parameter's own range.
        p->setValueNotifyingHost (p->convertTo0to1 (real));
    }

    // Dense MIDI for a block of n samples: notes for all five sounds and others, note-offs,
    // velocity-0 note-ons, all-notes-off and all-sound-off, on changing channels.
    void fillMidi (juce::MidiBuffer& midi, int n, int round)
    {
        static const int noteCycle[] = { 36, 38, 39, 42, 46, 35, 37, 40, 44, 60, 72, 84, 0, 127, 46, 42 };
        midi.clear();
        // About 40 events in a large block: 4096 samples give a step of 102 and 41 events. Below
        // 80 samples the step is 1, so every sample has an event.
        const int step = std::max (1, n / 40);
        // Starting at a different k each round shifts the pattern. The event type repeats every 9
        // steps and the note and channel every 16, so a combination returns only after 144.
        int k = round * 7;
        for (int pos = 0; pos < n; pos += step, ++k)
        {
            const int channel = 1 + k % 16;
            const int note = noteCycle[k % 16];
            switch (k % 9)
            {
                case 3: midi.addEvent (juce::MidiMessage::noteOff (channel, note), pos); break;
                case 5: midi.addEvent (juce::MidiMessage::noteOn (channel, note, (juce::uint8) 0), pos); break;
                case 7: midi.addEvent (juce::MidiMessage::allNotesOff (channel), pos); break;
                case 8: midi.addEvent (juce::MidiMessage::allSoundOff (channel), pos); break;
                // The velocity runs from 20 to 127 and never reaches 0, which would mean a
                // note-off.
                default: midi.addEvent (juce::MidiMessage::noteOn (channel, note, (juce::uint8) (20 + k % 108)), pos); break;
            }
        }
        midi.addEvent (juce::MidiMessage::noteOn (1, 36, (juce::uint8) 100), n + 50);   // past the end
        midi.addEvent (juce::MidiMessage::pitchWheel (1, 9000), 0);
    }

    // One block inside a counting window.
    Counts processBlock (int n, juce::MidiBuffer& midi)
    {
        // Built before the window opens, over storage made in SetUp. The channel count is asked
        // for each time, because disabled buses lower it; it must not exceed the 14 pointers.
        juce::AudioBuffer<float> view (pointers.data(), processor.getTotalNumOutputChannels(), n);
        Probe::begin();
        processor.processBlock (view, midi);
        return Probe::end();
    }

    void expectClean (const Counts& c, const std::string& where)
    {
        EXPECT_EQ (c.heap, 0u) << where;
        EXPECT_EQ (c.locks, 0u) << where;
        // The stack is printed only on a failure, and must be printed before the next begin resets
        // it.
        if (c.heap != 0 || c.locks != 0)
            Probe::printFirstTrace();
    }

    // Declared before the processor, so it is destroyed after it and the play head pointer stays
    // valid throughout.
    Tempo tempo;
    KitProcessor processor;
    std::array<std::vector<float>, 14> storage;
    std::array<float*, 14> pointers {};
};

// The very first block after prepare counts as much as any other.
TEST_F (AudioThread, FirstBlockAfterPrepare)
{
    juce::MidiBuffer midi;
    fillMidi (midi, 512, 0);
    expectClean (processBlock (512, midi), "first block");
}

// Every block size from 1 to 4096, each with dense MIDI, while everything the editor and the
// host can change between blocks changes: mutes, own outputs, learn, Keys, pad hits and
// releases, the output gain and the hat choke.
TEST_F (AudioThread, NoHeapNoLocksAcrossBlockSizesAndStateChanges)
{
    // Powers of two with their neighbours, odd sizes and the extremes, to reach the edges of any
    // internal chunking.
    const int sizes[] = { 1, 2, 3, 5, 16, 31, 64, 100, 128, 255, 256, 257, 480, 511, 512, 513,
                          1000, 1024, 2047, 2048, 3000, 4095, 4096 };
    juce::MidiBuffer midi;
    midi.ensureSize (64 * 1024);
    int round = 0;
    for (int n : sizes)
    {
        // From 24000 blocks of one sample down to 6 blocks of 4096.
        const int blocks = std::max (6, 24000 / n);   // at least half a second of audio
        for (int b = 0; b < blocks; ++b, ++round)
        {
            // Message-thread and host changes, outside the window.
            const char* mutes[] = { "kickMute", "snareMute", "clapMute", "closedHatMute", "openHatMute" };
            const char* owns[] = { "kickOwnOut", "snareOwnOut", "clapOwnOut", "closedHatOwnOut", "openHatOwnOut", "reverbOwnOut" };
            // The remainder picks the control and the quotient its value: rounds 0 to 4 switch the
            // five mutes on one by one, rounds 5 to 9 switch them off again.
            set (mutes[round % 5], (round / 5) % 2 == 0 ? 1.0f : 0.0f);
            set (owns[round % 6], (round / 6) % 2 == 0 ? 1.0f : 0.0f);
            if (round % 3 == 0)
                processor.requestPadHit (round % 5);
            if (round % 4 == 0)
                processor.requestPadRelease (round % 5);
            if (round % 11 == 0)
                processor.getNoteMap().setLearnPad ((round / 11) % 6 - 1);   // -1 to 4
            if (round % 13 == 0)
            {
                auto& map = processor.getNoteMap();
                map.setKeysPad ((round / 13) % 6 - 1);
                // Low above high on purpose, as NoteMap::lookup accepts the ends in either order.
                map.setKeysLow (84);
                map.setKeysHigh (60);
                map.setKeysRoot (60 + round % 12);
            }
            // Comes after the learn and Keys changes, so in a round where they coincide, such as
            // round 0, the default map and Keys off win.
            if (round % 17 == 0)
                processor.getNoteMap().resetToDefaults();
            // Gives values from -24 to 5.
            if (round % 7 == 0)
                set ("output", (float) (round % 30) - 24.0f);
            if (round % 19 == 0)
                set ("hatChoke", (round / 19) % 2 == 0 ? 1.0f : 0.0f);
            if (round % 23 == 0)
                set ("kickSpace", (float) (round % 100));

            // Every other block has no MIDI, so pad hits and sounds still ringing are also
            // processed on their own.
            if (b % 2 == 0)
                fillMidi (midi, n, round);
            else
                midi.clear();
            expectClean (processBlock (n, midi), "block size " + std::to_string (n) + ", block " + std::to_string (b));
            // Stops at the first bad block; a repeated fault would otherwise report thousands of
            // times.
            if (HasFailure())
                return;
        }
    }
}

// More hits than voices: all 32 voices sound and new hits steal, in one block and across blocks.
TEST_F (AudioThread, VoiceStealingAndChokes)
{
    set ("hatChoke", 1.0f);
    // Long decays keep earlier voices sounding, so that new hits find none free.
    set ("kickDecay", 2500.0f);
    set ("kickSubLength", 3000.0f);
    juce::MidiBuffer midi;
    midi.ensureSize (16 * 1024);
    const int sounds[] = { 38, 39, 42, 46, 36 };
    // One hit every 2 samples, the last at 398, so all 200 fall inside the 512-sample block.
    for (int i = 0; i < 200; ++i)
        midi.addEvent (juce::MidiMessage::noteOn (1 + i % 16, sounds[i % 5], (juce::uint8) 100), i * 2);
    expectClean (processBlock (512, midi), "200 hits in one block");
    for (int b = 0; b < 20; ++b)
    {
        // Five pad hits before each block, 100 over the loop, reach the engine by the pad request
        // path.
        for (int s = 0; s < 5; ++s)
            processor.requestPadHit (s);
        expectClean (processBlock (256, midi), "stealing block " + std::to_string (b));
    }
}

// A host that disables own-output buses gives smaller buffers: still nothing allocated.
TEST_F (AudioThread, WithBusesDisabled)
{
    auto layout = processor.getBusesLayout();
    layout.outputBuses.getReference (1) = juce::AudioChannelSet::disabled();
    layout.outputBuses.getReference (6) = juce::AudioChannelSet::disabled();
    // An assertion, because with the layout refused the rest would only repeat the case with all
    // buses on.
    ASSERT_TRUE (processor.setBusesLayout (layout));
    // Prepared again, since the layout changed after SetUp had prepared the processor.
    prepare();
    // Own outputs are switched on while two buses are disabled, so routing must cope with channels
    // the buffer does not have.
    set ("kickOwnOut", 1.0f);
    set ("reverbOwnOut", 1.0f);
    juce::MidiBuffer midi;
    for (int n : { 1, 64, 512, 4096 })
    {
        fillMidi (midi, n, n);
        expectClean (processBlock (n, midi), "disabled buses, block size " + std::to_string (n));
    }
}
} // namespace
