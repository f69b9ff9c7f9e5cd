"""The parts of bench/run-bench.py: corpus, measuring, the tools, checks and report."""
