// Processes, the single-instance mutex and the shell as the logic relies on them: a program
// started by /run is known by its process and the processes it starts, a second Oxmere by the
// mutex the first one holds. The same cases run against the fakes natively and against the
// real calls under Wine.
#include <gtest/gtest.h>

#include <string>

#include "contract/ContractEnv.h"

namespace oxm::contract {
namespace {

class ProcessesContract : public ::testing::Test {
  protected:
    std::unique_ptr<ContractEnv> env = MakeContractEnv();
    Platform& sys = env->platform();

    // A name no other run uses.
    Text Unique(const Text& base) {
        const std::string id = std::to_string(env->ProcessId());
        return base + Text(id.begin(), id.end());
    }
};

TEST_F(ProcessesContract, AWindowBelongsToTheProcessThatMadeIt) {
    IProcesses& processes = *sys.processes;
    WindowSpec s;
    s.title = u"Whose window";
    const WinHandle top = env->CreateTopLevel(s);
    const WinHandle child = env->CreateChild(top, u"OxmContractChild");
    EXPECT_EQ(processes.ProcessIdOf(top), env->ProcessId());
    EXPECT_EQ(processes.ProcessIdOf(child), env->ProcessId());
    env->Destroy(top);
    EXPECT_EQ(processes.ProcessIdOf(top), 0u) << "a window that is gone";
    EXPECT_EQ(processes.ProcessIdOf(child), 0u) << "went with its parent";
    EXPECT_EQ(processes.ProcessIdOf(0), 0u);
}

// What the /run watch holds: the program the command started, with whatever it starts in turn,
// for as long as any of them runs. A program someone else started, or none, is not held.
TEST_F(ProcessesContract, AProgramThisOneStartedIsHeldAsAGroupWhileItRuns) {
    IProcesses& processes = *sys.processes;
    WindowSpec s;
    s.title = u"Starter";
    const WinHandle starter = env->CreateTopLevel(s);
    const std::uint32_t started = env->StartProcess();
    const std::unique_ptr<IProcessGroup> group = processes.HoldStarted(started, starter);
    ASSERT_TRUE(group);
    EXPECT_TRUE(group->Contains(started));
    EXPECT_FALSE(group->Contains(env->ProcessId())) << "its starter is not of it";
    EXPECT_TRUE(group->Running());

    const auto [launcher, program] = env->StartThroughLauncher();
    EXPECT_NE(launcher, program);
    EXPECT_FALSE(processes.HoldStarted(program, starter)) << "started by the launcher";
    EXPECT_FALSE(processes.HoldStarted(0x7FFFFFF0u, starter)) << "no such process";
    env->EndProcess(program);

    env->EndProcess(started);
    EXPECT_TRUE(test::PollUntil([&] { return !group->Running(); }, std::chrono::seconds(10),
                                [&] { env->Pump(); }));
}

TEST_F(ProcessesContract, TheFirstToMakeANamedMutexIsAlone) {
    ISingleInstance& mutexes = *sys.singleInstance;
    const Text name = Unique(u"OxmContractMutex");
    EXPECT_FALSE(mutexes.CreateMutexAlreadyExists(name));
    EXPECT_TRUE(mutexes.CreateMutexAlreadyExists(name)) << "made again, by the same process";
    EXPECT_FALSE(mutexes.CreateMutexAlreadyExists(name + u"2"));
    Text upper = name;
    for (char16_t& c : upper)
        if (c >= u'a' && c <= u'z') c = char16_t(c - 32);
    EXPECT_FALSE(mutexes.CreateMutexAlreadyExists(upper)) << "names keep their case";

    // Held by another program, for as long as that program runs.
    const Text held = Unique(u"OxmContractHeld");
    env->StartProcess(held);
    EXPECT_TRUE(mutexes.CreateMutexAlreadyExists(held));
    const Text released = Unique(u"OxmContractReleased");
    env->EndProcess(env->StartProcess(released));
    EXPECT_FALSE(mutexes.CreateMutexAlreadyExists(released)) << "gone with its holder";
}

// The shell's answer is above 32 when it started what it was asked, its error (2: the file is
// not there) otherwise.
TEST_F(ProcessesContract, TheShellStartsAProgramWithItsParametersOrSaysWhyNot) {
    IShell& shell = *sys.shell;
    const std::intptr_t ran =
        shell.Execute(0, u"open", env->SignalProgram(), env->SignalParameters(), u"", 1);
    EXPECT_GT(ran, 32);
    EXPECT_TRUE(WaitFor(
        *env, [&] { return env->Signalled(); }, std::chrono::seconds(30)))
        << "the program ran, with its parameters";
    EXPECT_EQ(shell.Execute(0, u"open", env->MissingProgram(), u"", u"", 1), 2);
}

}  // namespace
}  // namespace oxm::contract
