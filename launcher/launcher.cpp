/*
 * Launches a Java service from a fixed place relative to the launcher's own executable. It reads
 * the executable's path from /proc/self/exe, cuts off the file name and its folder, changes into
 * what remains, and prints that folder and every argument. It then spawns the runtime directly,
 * with no shell: runtime path, headless flag, -cp with the class path, main class, then the
 * launcher's own arguments unchanged. It waits for the child, prints a shortened command text with
 * the raw wait status, and turns that status into the exit code.
 */
#include "launcher.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <err.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// Passed to posix_spawn, so the service inherits the launcher's whole environment.
extern char** environ;

namespace transformlauncher {

namespace {

// The class path lists these after the main archive, in this order, giving 48 entries.
constexpr std::array<const char*, 47> kLibraryArchives = {
    "acegi-security-1.0.5.jar", "aopalliance-1.0.jar", "asm-1.5.3.jar", "aspectjweaver-1.5.3.jar",
    "cglib-2.1_3.jar", "commons-beanutils-1.7.0.jar", "commons-codec-1.10.jar",
    "commons-collections-3.2.jar", "commons-dbcp-1.2.1.jar", "commons-fileupload-1.2.1.jar",
    "commons-io-1.4.jar", "commons-lang-2.3.jar", "commons-pool-1.2.jar", "dom4j-1.6.1.jar",
    "ehcache-1.3.0.jar", "hibernate-3.2.5.ga.jar", "hibernate-annotations-3.3.0.ga.jar",
    "hibernate-commons-annotations-3.3.0.ga.jar", "json-lib-2.3-jdk15.jar", "jta-1.0.1B.jar",
    "log4j-api-2.20.0.jar", "log4j-core-2.20.0.jar", "ooxml-schemas-1.3.jar", "persistence-api-1.0.jar",
    "poi-3.17.jar", "poi-ooxml-3.17.jar", "poi-ooxml-schemas-3.17.jar", "quartz-1.8.0.jar",
    "spring-aop-3.0.4.RELEASE.jar", "spring-asm-3.0.4.RELEASE.jar", "spring-aspects-3.0.4.RELEASE.jar",
    "spring-beans-3.0.4.RELEASE.jar", "spring-context-3.0.4.RELEASE.jar",
    "spring-context-support-3.0.4.RELEASE.jar", "spring-core-3.0.4.RELEASE.jar",
    "spring-expression-3.0.4.RELEASE.jar", "spring-jdbc-3.0.4.RELEASE.jar",
    "spring-modules-validation-0.8.jar", "spring-orm-3.0.4.RELEASE.jar", "spring-tx-3.0.4.RELEASE.jar",
    "transform-swf-2.3.3.jar", "velocity-1.4.jar", "xercesImpl-2.6.2.jar", "xfire-java5-1.2.6.jar",
    "xfire-spring-1.2.6.jar", "xmlbeans-2.3.0.jar", "xstream-1.3.1.jar",
};

// The wait status of a child that exited with 127. It equals 32512, so exitCodeForStatus maps a
// failed start to 127.
constexpr int kNotStartedStatus = 127 << 8;

// The service's status as the system reports it for the child; 32512 when the
// runtime could not be started at all.
int runService(const std::vector<std::string>& args)
{
    // posix_spawn takes char* arguments. The pointers point into args, which stays alive until the
    // call returns.
    std::vector<char*> argvChild;
    argvChild.reserve(args.size() + 1);
    for (const std::string& arg : args)
        argvChild.push_back(const_cast<char*>(arg.c_str()));
    argvChild.push_back(nullptr);

    pid_t pid = 0;
    // The program path is relative. posix_spawn does no PATH search, so the path is resolved
    // against the folder that run changed into.
    if (posix_spawn(&pid, argvChild[0], nullptr, nullptr, argvChild.data(), environ) != 0)
        return kNotStartedStatus;

    int status = 0;
    // A wait interrupted by a signal is retried. Any other failure counts as a service that never
    // started.
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR)
            return kNotStartedStatus;
    }
    return status;
}

} // namespace

// Example: "/A/B/C/x" with count 2 becomes "/A/B". Cuts made before a failed search stay applied,
// so "/x" with count 2 becomes "" and the call returns -1.
int remove_last_components(char* path, int count)
{
    for (int i = 0; i < count; ++i) {
        char* slash = std::strrchr(path, '/');
        if (!slash)
            return -1;
        *slash = '\0';
    }
    return 0;
}

std::string classPath()
{
    std::string path = "Hollowmere/Hollowmere.jar";
    for (const char* archive : kLibraryArchives) {
        path += ":lib/";
        path += archive;
    }
    return path;
}

std::vector<std::string> serviceArguments(int argc, const char* const* argv)
{
    // Five fixed entries come before the launcher's arguments. Entry 0 is the program path that
    // posix_spawn runs.
    std::vector<std::string> args = {kJavaRuntime, "-Djava.awt.headless=true", "-cp", classPath(), kMainClass};
    for (int i = 1; i < argc; ++i)
        args.emplace_back(argv[i]);
    return args;
}

std::string commandText(int argc, const char* const* argv)
{
    // Each argument is wrapped in double quotes with nothing escaped, for display only. Arguments
    // stop being added once the text reaches 2047 characters, and the final resize cuts off any
    // overshoot from the last one.
    std::string text = std::string(kJavaRuntime) + " -Djava.awt.headless=true -cp " + classPath() + " " + kMainClass;
    for (int i = 1; i < argc && text.size() < kCommandTextBufferSize - 1; ++i) {
        text += " \"";
        text += argv[i];
        text += "\"";
    }
    if (text.size() > kCommandTextBufferSize - 1)
        text.resize(kCommandTextBufferSize - 1);
    return text;
}

int exitCodeForStatus(int status)
{
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    if (WIFSIGNALED(status))
        return 128 + WTERMSIG(status);
    // Neither a normal exit nor a signal, for example a stopped child, gives 1.
    return 1;
}

int run(int argc, char** argv)
{
    char path[kPathBufferSize];
    // readlink does not write a terminating NUL. A result that fills the whole buffer may be cut
    // off, so it is treated as too long.
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path);
    if (length < 0)
        err(1, "Cannot get application directory");
    if (static_cast<std::size_t>(length) >= sizeof path) {
        errno = ENAMETOOLONG;
        err(1, "Cannot get application directory");
    }
    path[length] = '\0';

    // Two cuts remove the file name and its folder. Example: "/A/B/transformlauncher" becomes
    // "/A".
    if (remove_last_components(path, 2) == -1)
        errx(1, "Cannot get application directory");
    const char* folder = path;
    // A path cut down to "" fails here, because an empty path cannot be entered.
    if (chdir(folder) != 0)
        err(1, "Cannot change current directory");

    std::printf("Current directory: %s\n", folder);
    for (int i = 0; i < argc; ++i)
        std::printf("Argument %d: %s\n", i, argv[i]);

    const std::string command = commandText(argc, argv);
    // The service shares our standard output: what we printed comes first.
    std::fflush(stdout);
    const int status = runService(serviceArguments(argc, argv));
    // The raw wait status is printed, for example 512 for exit code 2, and not the exit code.
    std::printf("Command '%s' returned: %d\n", command.c_str(), status);
    std::fflush(stdout);
    return exitCodeForStatus(status);
}

} // namespace transformlauncher
