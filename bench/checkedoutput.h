#pragma once

// A benchmark's figures are its output: a run whose output cannot be written
// (a full disk, a reader that has gone) ends with status 1 and a line on
// stderr, never with 0 and the figures lost. While a CheckedOutput lives,
// std::cout (where Google Benchmark's reporters write) goes straight to
// standard output, after what printf holds, and every write is checked; a
// failed one throws std::ios_base::failure out of the reporter, so the run
// stops at its next line of figures rather than measure on for nobody.
// printf's lines are checked as they are flushed, and at the end (Status).

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <streambuf>

#include <unistd.h>

namespace halvbench {

class CheckedOutput : public std::streambuf {
public:
    CheckedOutput() : m_before(std::cout.rdbuf(this)), m_exceptions(std::cout.exceptions())
    {
        // A line at a time, so that a reader sees each as it comes.
        std::setvbuf(stdout, nullptr, _IOLBF, BUFSIZ);
        std::cout.exceptions(std::ios::badbit);
    }
    ~CheckedOutput() override
    {
        std::cout.rdbuf(m_before);
        std::cout.exceptions(std::ios::goodbit);
        std::cout.clear();
        std::cout.exceptions(m_exceptions);
    }
    CheckedOutput(const CheckedOutput&) = delete;
    CheckedOutput& operator=(const CheckedOutput&) = delete;

    // status, or 1 with a line on stderr when some of the output was not
    // written.
    int Status(const char* program, int status)
    {
        if (std::fflush(stdout) != 0 || std::ferror(stdout))
            Fail(errno);
        return End(program, status, m_error);
    }

    // For a program without a CheckedOutput: the same check at its end.
    static int End(const char* program, int status, int error = 0)
    {
        if (!error && (std::fflush(stdout) != 0 || std::ferror(stdout)))
            error = errno ? errno : EIO;
        if (!error)
            return status;
        std::fprintf(stderr, "%s: the output could not be written (%s): its figures are lost\n", program,
                     std::strerror(error));
        return 1;
    }

protected:
    int_type overflow(int_type c) override
    {
        if (traits_type::eq_int_type(c, traits_type::eof()))
            return traits_type::not_eof(c);
        const char ch = traits_type::to_char_type(c);
        return Put(&ch, 1) ? c : traits_type::eof();
    }
    std::streamsize xsputn(const char* s, std::streamsize n) override { return Put(s, n) ? n : 0; }
    int sync() override { return m_error == 0 && std::fflush(stdout) == 0 ? 0 : -1; }

private:
    bool Fail(int error)
    {
        if (!m_error)
            m_error = error ? error : EIO;
        return false;
    }
    bool Put(const char* s, std::streamsize n)
    {
        if (m_error)
            return false;
        // What printf holds goes first, so that the two keep their order.
        if (std::fflush(stdout) != 0 || std::ferror(stdout))
            return Fail(errno);
        while (n > 0) {
            const ssize_t done = ::write(STDOUT_FILENO, s, size_t(n));
            if (done < 0 && errno == EINTR)
                continue;
            if (done <= 0)
                return Fail(done < 0 ? errno : EIO);
            s += done;
            n -= done;
        }
        return true;
    }

    std::streambuf* m_before;
    std::ios::iostate m_exceptions;
    int m_error = 0;
};

} // namespace halvbench
