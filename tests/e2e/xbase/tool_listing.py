"""What the test scripts share about the output of `xbase list`."""


def unescape(s):
    """A value as `xbase list` escapes it (\\t \\n \\r \\\\) back to its characters."""
    out, i = [], 0
    while i < len(s):
        if s[i] == "\\" and i + 1 < len(s):
            out.append({"t": "\t", "n": "\n", "r": "\r", "\\": "\\"}[s[i + 1]])
            i += 2
        else:
            out.append(s[i])
            i += 1
    return "".join(out)
