#!/usr/bin/env python3
"""Checks of the operator's guide (docs/operations.md) and its examples.

    check_examples.py CHECK SOURCE_DIR [PROGRAM]

CHECK is one of: guide, cron, systemd, kubernetes, nomad, logrotate.
PROGRAM is the built brevan-etl; the checks that take it run each example's
command line for real against a small SQLite job made from the demo
(demo/loja.sql, demo/scripts, demo/brevan-etl.ini.template), with the jobs'
folders (/srv/brevan-etl/<job> or the container's mount point) put in a
temporary folder. A run must exit 0, print nothing on stderr, write log.txt
beside its settings file and move the stored window forward.
Exit status 0: passed; 1: failed; 77: skipped (a tool the check needs is missing).
"""

import os
import re
import shlex
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

SKIP = 77
SRV = "/srv/brevan-etl"
# The demo's window, 1 to 7 January 2026, and the one a successful run stores.
WINDOW_AFTER = ("46030", "46036")


class Failure(Exception):
    pass


def expect(condition, message):
    if not condition:
        raise Failure(message)


# ---------------------------------------------------------------- job folders

class Jobs:
    """Jobs' folders made from the demo, and the environment to run them."""

    def __init__(self, source: Path, program: Path, work: Path):
        self.source = source
        self.program = program
        self.work = work
        self.root = work / "srv"
        self.root.mkdir()
        odbc = work / "odbc"
        odbc.mkdir()
        drivers = sorted(Path("/usr/lib").glob("*/odbc/libsqlite3odbc.so")) + \
            sorted(Path("/usr/lib/odbc").glob("libsqlite3odbc.so"))
        expect(drivers, "the SQLite ODBC driver is missing (package libsqliteodbc)")
        (odbc / "odbcinst.ini").write_text(f"[SQLite3]\nDriver={drivers[0]}\n")
        (odbc / "odbc.ini").write_text("")
        lsan = source / "tests" / "lsan.supp"
        # What every run gets besides the scheduler's own environment: the
        # private ODBC registration (an installed machine has /etc/odbcinst.ini).
        self.odbc_env = {"ODBCSYSINI": str(odbc), "ODBCINI": str(odbc / "odbc.ini"),
                         "LSAN_OPTIONS": f"suppressions={lsan}"}

    def make(self, folder: Path) -> Path:
        """A demo job in folder: settings file, scripts/, params.txt, loja.db, output/."""
        demo = self.source / "demo"
        (folder / "scripts").mkdir(parents=True)
        (folder / "output").mkdir()
        with open(demo / "loja.sql", "rb") as sql:
            subprocess.run(["sqlite3", str(folder / "loja.db")], stdin=sql, check=True)
        for script in (demo / "scripts").glob("*.etl"):
            shutil.copy(script, folder / "scripts")
        settings = folder / "brevan-etl.ini"
        template = (demo / "brevan-etl.ini.template").read_text()
        settings.write_text(template.replace("@DEMO@", str(folder)))
        settings.chmod(0o600)
        params = folder / "params.txt"
        params.write_text("API_TOKEN=not-a-real-token\n")
        params.chmod(0o600)
        return folder

    def check_run(self, what, folder: Path, completed, output_mode=None):
        expect(completed.returncode == 0,
               f"{what}: exit status {completed.returncode}\nstderr:\n{completed.stderr}")
        expect(completed.stderr == "", f"{what}: wrote on stderr:\n{completed.stderr}")
        settings = (folder / "brevan-etl.ini").read_text()
        window = (re.search(r"^DATAINI=(\S*)", settings, re.M), re.search(r"^DATAFIM=(\S*)", settings, re.M))
        expect(all(window) and (window[0].group(1), window[1].group(1)) == WINDOW_AFTER,
               f"{what}: the stored window did not move to {WINDOW_AFTER}")
        expect((folder / "log.txt").is_file(), f"{what}: no log.txt beside the settings file")
        output = folder / "output" / "vendas_loja_001.xml"
        expect(output.is_file(), f"{what}: {output} was not written")
        if output_mode is not None:
            mode = output.stat().st_mode & 0o777
            expect(mode == output_mode, f"{what}: {output} has mode {mode:o}, not {output_mode:o}")

    def run(self, argv, env, cwd, umask=None):
        def set_umask():
            if umask is not None:
                os.umask(umask)
        return subprocess.run(argv, env={**env, **self.odbc_env}, cwd=cwd, capture_output=True, text=True,
                              preexec_fn=set_umask, timeout=600)

    def run_container_command(self, what, argv, mount, job_name):
        """A container's command: its program is ours, its mount point a job folder."""
        folder = self.make(self.root / job_name)
        expect(argv and argv[0].endswith("/brevan-etl"), f"{what}: the command does not start brevan-etl: {argv}")
        argv = [str(self.program)] + [a.replace(mount, str(folder)) for a in argv[1:]]
        # A container's environment: no user settings folder beyond HOME=/.
        completed = self.run(argv, {"PATH": "/usr/local/bin:/usr/bin:/bin", "HOME": "/"}, cwd="/")
        self.check_run(what, folder, completed)


def settings_argument(what, argv):
    expect("--settings" in argv, f"{what}: no --settings in {argv}")
    index = argv.index("--settings")
    expect(index + 1 < len(argv), f"{what}: --settings without a file")
    expect("-AUTO" in argv[index + 2:], f"{what}: no -AUTO after --settings")
    return argv[index + 1]


def under(path, folder):
    return path == folder or path.startswith(folder.rstrip("/") + "/")


# ---------------------------------------------------------------- the guide

def check_guide(source: Path, _program):
    """Every example file is shown in the guide, and every copy shown is the file."""
    guide = (source / "docs" / "operations.md").read_text()
    examples = source / "docs" / "examples"
    quoted = re.findall(r"^<!-- (docs/examples/\S+) -->\n```[\w-]*\n(.*?)^```$", guide, re.M | re.S)
    marks = re.findall(r"^<!-- (docs/examples/\S+) -->", guide, re.M)
    expect(len(quoted) == len(marks), "a <!-- docs/examples/... --> line is not followed by a fenced block")
    shown = set()
    for name, text in quoted:
        path = source / name
        expect(path.is_file(), f"the guide shows {name}, which does not exist")
        expect(text == path.read_text(), f"the guide's copy of {name} differs from the file")
        shown.add(name)
    files = {str(p.relative_to(source)) for p in examples.rglob("*") if p.is_file()}
    expect(files, "docs/examples is empty")
    missing = sorted(files - shown)
    expect(not missing, f"the guide does not show {', '.join(missing)}")


# ---------------------------------------------------------------- cron

CRON_FIELDS = [("minute", 0, 59, {}), ("hour", 0, 23, {}), ("day of month", 1, 31, {}),
               ("month", 1, 12, {m: i + 1 for i, m in enumerate(
                   "jan feb mar apr may jun jul aug sep oct nov dec".split())}),
               ("day of week", 0, 7, {d: i for i, d in enumerate("sun mon tue wed thu fri sat".split())})]


def check_cron_field(text, name, low, high, names):
    for item in text.split(","):
        part, _, step = item.partition("/")
        expect(not step or step.isdigit() and int(step) > 0, f"cron {name} {text!r}: bad step")
        if part == "*":
            continue
        bounds = part.split("-")
        expect(len(bounds) <= 2, f"cron {name} {text!r}: bad range")
        values = []
        for bound in bounds:
            if bound.lower() in names and len(bounds) == 1 and not step:
                values.append(names[bound.lower()])
                continue
            expect(bound.isdigit(), f"cron {name} {text!r}: {bound!r} is not a number")
            values.append(int(bound))
        expect(all(low <= v <= high for v in values), f"cron {name} {text!r}: out of {low}-{high}")
        expect(values == sorted(values), f"cron {name} {text!r}: a range must go upwards")


def parse_crontab(text):
    """(environment, [command]) of a crontab, each line checked as cron reads it."""
    environment, commands = {}, []
    for line in text.splitlines():
        stripped = line.strip()
        if not stripped or stripped.startswith("#"):
            continue
        assignment = re.match(r"^([A-Za-z_][A-Za-z0-9_]*)\s*=\s*(.*)$", stripped)
        if assignment:
            environment[assignment.group(1)] = assignment.group(2)
            continue
        if stripped.startswith("@"):
            nickname, _, command = stripped.partition(" ")
            expect(nickname in {"@reboot", "@yearly", "@annually", "@monthly", "@weekly", "@daily", "@midnight",
                                "@hourly"}, f"crontab: unknown {nickname}")
        else:
            fields = stripped.split(None, 5)
            expect(len(fields) == 6, f"crontab: not five time fields and a command: {line}")
            for value, (name, low, high, names) in zip(fields[:5], CRON_FIELDS):
                check_cron_field(value, name, low, high, names)
            command = fields[5]
        # cron turns an unescaped % into a new line (standard input of the command).
        expect(re.search(r"(?<!\\)%", command) is None, f"crontab: unescaped % in {command}")
        commands.append(command.strip())
    return environment, commands


def check_cron(source: Path, program: Path):
    environment, commands = parse_crontab((source / "docs/examples/cron/crontab").read_text())
    expect(commands, "the crontab has no job line")
    for key in ("PATH", "MAILTO"):
        expect(key in environment, f"the crontab does not set {key}")
    with tempfile.TemporaryDirectory(prefix="brevan-docs-") as work:
        jobs = Jobs(source, program, Path(work))
        bin_dir = Path(work) / "bin"
        bin_dir.mkdir()
        (bin_dir / "brevan-etl").symlink_to(program)
        home = Path(work) / "home"
        home.mkdir()
        for command in commands:
            argv = shlex.split(command.split(";")[-1])
            settings = settings_argument("crontab", argv)
            expect(under(settings, SRV), f"crontab: the settings file {settings} is not in a job folder of {SRV}")
            folder = jobs.make(jobs.root / Path(settings).parent.name)
            umask = re.match(r"umask (0?[0-7]{3})\s*;", command)
            # As cron runs it: the crontab's variables, HOME and LOGNAME, the
            # command through SHELL, from HOME; our program first on PATH.
            env = {"HOME": str(home), "LOGNAME": "brevan", "SHELL": environment.get("SHELL", "/bin/sh"),
                   "PATH": f"{bin_dir}:{environment['PATH']}"}
            completed = jobs.run([env["SHELL"], "-c", command.replace(SRV, str(jobs.root))], env, cwd=home)
            mode = 0o666 & ~int(umask.group(1), 8) if umask else None
            jobs.check_run(f"crontab: {command}", folder, completed, output_mode=mode)


# ---------------------------------------------------------------- systemd

def parse_unit(path: Path):
    sections, section = {}, None
    for line in path.read_text().splitlines():
        line = line.strip()
        if not line or line[0] in "#;":
            continue
        if line.startswith("["):
            section = sections.setdefault(line.strip("[]"), {})
            continue
        key, _, value = line.partition("=")
        section[key.strip()] = value.strip()
    return sections


def parse_environment_file(path: Path):
    values = {}
    for line in path.read_text().splitlines():
        line = line.strip()
        if line and line[0] not in "#;":
            key, _, value = line.partition("=")
            values[key.strip()] = value.strip()
    return values


def expand_exec(line, environment):
    """ExecStart= as systemd expands it: $NAME alone is split at blanks, ${NAME} stays one word."""
    argv = []
    for word in shlex.split(line):
        alone = re.fullmatch(r"\$([A-Za-z_][A-Za-z0-9_]*)", word)
        if alone:
            argv.extend(environment.get(alone.group(1), "").split())
        else:
            argv.append(re.sub(r"\$\{([A-Za-z_][A-Za-z0-9_]*)\}", lambda m: environment.get(m.group(1), ""), word))
    return argv


def check_systemd(source: Path, program: Path):
    """ExecStart of the system and the user template, with job.env, run as systemd would."""
    examples = source / "docs/examples/systemd"
    with tempfile.TemporaryDirectory(prefix="brevan-docs-") as work:
        jobs = Jobs(source, program, Path(work))
        home = Path(work) / "home"
        (home / ".local/bin").mkdir(parents=True)
        (home / ".local/bin/brevan-etl").symlink_to(program)
        job_env = (examples / "job.env").read_text()
        for unit, srv in ((examples / "brevan-etl@.service", SRV),
                          (examples / "user/brevan-etl@.service", "%h/brevan-etl")):
            service = parse_unit(unit)["Service"]
            expect(service.get("Type") == "oneshot", f"{unit}: not Type=oneshot")
            job = "loja1"
            specifiers = {"%i": job, "%h": str(home)}
            base = Path(work) / unit.parent.name
            folder = jobs.make(base / job)

            def resolve(text):
                text = text.replace(srv, str(base)).replace(SRV, str(base))
                for specifier, value in specifiers.items():
                    text = text.replace(specifier, value)
                return text.replace("/usr/local/bin/brevan-etl", str(program))

            expect(service["EnvironmentFile"].lstrip("-") == srv + "/%i/job.env",
                   f"{unit}: EnvironmentFile is not the job folder's job.env")
            Path(resolve(service["EnvironmentFile"])).write_text(job_env)
            environment = {k: resolve(v) for k, v in parse_environment_file(folder / "job.env").items()}
            argv = expand_exec(resolve(service["ExecStart"]), environment)
            expect(settings_argument(str(unit), argv) == str(folder / "brevan-etl.ini"),
                   f"{unit}: --settings is not the instance's folder")
            env = {"PATH": "/usr/local/bin:/usr/bin:/bin", "HOME": str(home), **environment}
            umask = int(service["UMask"], 8) if "UMask" in service else None
            completed = jobs.run(argv, env, cwd=resolve(service["WorkingDirectory"]), umask=umask)
            jobs.check_run(str(unit), folder, completed,
                           output_mode=None if umask is None else 0o666 & ~umask)


# ---------------------------------------------------------------- Kubernetes

def check_kubernetes(source: Path, program: Path):
    try:
        import yaml
    except ImportError:
        raise Failure("python3-yaml is missing (make deps installs it)")
    path = source / "docs/examples/kubernetes/cronjob.yaml"
    documents = [d for d in yaml.safe_load_all(path.read_text()) if d]
    cronjobs = [d for d in documents if d.get("kind") == "CronJob"]
    expect(len(cronjobs) == 1, f"{path}: not one CronJob")
    cronjob = cronjobs[0]
    expect(cronjob.get("apiVersion") == "batch/v1", "the CronJob is not batch/v1")
    spec = cronjob["spec"]
    expect(spec.get("concurrencyPolicy") == "Forbid", "the CronJob does not have concurrencyPolicy: Forbid")
    expect(len(spec["schedule"].split()) == 5, "the CronJob's schedule is not five cron fields")
    pod = spec["jobTemplate"]["spec"]["template"]["spec"]
    expect(pod.get("restartPolicy") == "Never", "the pod's restartPolicy is not Never")
    expect(len(pod["containers"]) == 1, "not one container")
    container = pod["containers"][0]
    argv = list(container.get("command", [])) + list(container.get("args", []))
    settings = settings_argument("CronJob", argv)
    claims = {v["name"]: v["persistentVolumeClaim"]["claimName"]
              for v in pod.get("volumes", []) if "persistentVolumeClaim" in v}
    mounts = [m for m in container.get("volumeMounts", []) if m["name"] in claims
              and under(os.path.dirname(settings), m["mountPath"]) and not m.get("readOnly")]
    expect(len(mounts) == 1, f"--settings {settings} is not on a writable persistent volume claim's mount")
    declared = {d["metadata"]["name"] for d in documents if d.get("kind") == "PersistentVolumeClaim"}
    expect(claims[mounts[0]["name"]] in declared, "the claim the CronJob mounts is not declared in the file")
    if program:
        with tempfile.TemporaryDirectory(prefix="brevan-docs-") as work:
            Jobs(source, program, Path(work)).run_container_command("CronJob", argv, mounts[0]["mountPath"], "job")


# ---------------------------------------------------------------- Nomad

def hcl_block(text, header):
    """The body of the first block whose header matches (up to its "{"), braces matched."""
    match = re.search(header + r"\s*\{", text, re.M)
    if not match:
        return None
    depth, start = 1, match.end()
    for index in range(start, len(text)):
        if text[index] == "{":
            depth += 1
        elif text[index] == "}":
            depth -= 1
            if depth == 0:
                return text[start:index]
    raise Failure(f"the block {header} is not closed")


def check_nomad(source: Path, program: Path):
    path = source / "docs/examples/nomad/brevan-etl.nomad.hcl"
    # Comments out; no string of this file holds "#", "//" or a brace.
    text = re.sub(r"(#|//).*", "", path.read_text())
    expect(text.count("{") == text.count("}"), f"{path}: braces do not match")
    job = hcl_block(text, r'^job\s+"[^"]+"')
    expect(job is not None, "no job block")
    expect(re.search(r'^\s*type\s*=\s*"batch"', job, re.M), 'the job is not type = "batch"')
    periodic = hcl_block(job, r"\bperiodic")
    expect(periodic is not None, "no periodic block")
    expect(re.search(r"^\s*prohibit_overlap\s*=\s*true\s*$", periodic, re.M), "no prohibit_overlap = true")
    expect(re.search(r"^\s*crons?\s*=", periodic, re.M), "the periodic block has no cron expression")
    group = hcl_block(job, r'\bgroup\s+"[^"]+"')
    volume = re.search(r'\bvolume\s+"([^"]+)"\s*\{', group)
    expect(volume, "the group declares no volume")
    volume_body = hcl_block(group, r'\bvolume\s+"' + re.escape(volume.group(1)) + '"')
    expect(re.search(r'^\s*type\s*=\s*"(host|csi)"', volume_body, re.M), "the volume is neither host nor csi")
    expect(not re.search(r"read_only\s*=\s*true", volume_body), "the volume is read-only")
    task = hcl_block(group, r'\btask\s+"[^"]+"')
    mount = hcl_block(task, r"\bvolume_mount")
    expect(mount is not None, "the task mounts no volume")
    expect(re.search(r'^\s*volume\s*=\s*"' + re.escape(volume.group(1)) + '"', mount, re.M),
           "the task mounts another volume than the group's")
    destination = re.search(r'^\s*destination\s*=\s*"([^"]+)"', mount, re.M)
    expect(destination, "the volume_mount has no destination")
    config = hcl_block(task, r"\bconfig")
    command = re.search(r'^\s*command\s*=\s*"([^"]+)"', config, re.M)
    args = re.search(r"^\s*args\s*=\s*\[(.*?)\]", config, re.M | re.S)
    expect(command and args, "the task's config has no command and args")
    argv = [command.group(1)] + re.findall(r'"([^"]*)"', args.group(1))
    settings = settings_argument("Nomad task", argv)
    expect(under(os.path.dirname(settings), destination.group(1)),
           f"--settings {settings} is not under the volume's destination {destination.group(1)}")
    if program:
        with tempfile.TemporaryDirectory(prefix="brevan-docs-") as work:
            Jobs(source, program, Path(work)).run_container_command("Nomad task", argv, destination.group(1), "job")


# ---------------------------------------------------------------- logrotate

def check_logrotate(source: Path, program: Path):
    """The snippet reads without error, and a rotation between two runs leaves
    the old entries in log.txt.1 and a new log.txt that the next run creates."""
    logrotate = shutil.which("logrotate") or shutil.which("logrotate", path="/usr/sbin:/sbin")
    if not logrotate:
        print("logrotate is not installed: skipped")
        return SKIP
    import grp
    import pwd
    snippet = (source / "docs/examples/logrotate/brevan-etl").read_text()
    expect("copytruncate" not in snippet, "the snippet copies and truncates")
    with tempfile.TemporaryDirectory(prefix="brevan-docs-") as work:
        jobs = Jobs(source, program, Path(work))
        folder = jobs.make(jobs.root / "loja1")
        argv = [str(program), "--settings", str(folder / "brevan-etl.ini"), "-AUTO", "vendas_loja.etl"]
        env = {"PATH": "/usr/bin:/bin", "HOME": work}
        jobs.check_run("first run", folder, jobs.run(argv, env, cwd=work))
        first_log = (folder / "log.txt").read_bytes()
        # The job folders are ours, and so is the account that rotates them.
        user, group = pwd.getpwuid(os.getuid()).pw_name, grp.getgrgid(os.getgid()).gr_name
        config = Path(work) / "logrotate.conf"
        config.write_text(snippet.replace(SRV, str(jobs.root)).replace("su brevan brevan", f"su {user} {group}"))
        config.chmod(0o644)
        state = Path(work) / "logrotate.state"
        for flag in ("-d", "-f"):
            completed = subprocess.run([logrotate, flag, "-s", str(state), str(config)],
                                       capture_output=True, text=True)
            output = completed.stdout + completed.stderr
            expect(completed.returncode == 0 and "error" not in output,
                   f"logrotate {flag}: exit status {completed.returncode}\n{output}")
        expect(not (folder / "log.txt").exists(), "log.txt is still there after the rotation")
        expect((folder / "log.txt.1").read_bytes() == first_log, "log.txt.1 is not the first run's log")
        completed = jobs.run(argv, env, cwd=work)
        expect(completed.returncode == 0 and completed.stderr == "", f"second run: {completed.stderr}")
        log = folder / "log.txt"
        expect(log.is_file() and (log.stat().st_mode & 0o777) == 0o600, "the second run did not create log.txt 0600")
        expect((folder / "log.txt.1").read_bytes() == first_log, "the second run wrote into log.txt.1")
    return 0


CHECKS = {"guide": check_guide, "cron": check_cron, "systemd": check_systemd,
          "kubernetes": check_kubernetes, "nomad": check_nomad, "logrotate": check_logrotate}


def main():
    if len(sys.argv) not in (3, 4) or sys.argv[1] not in CHECKS:
        print(__doc__, file=sys.stderr)
        return 2
    source = Path(sys.argv[2]).resolve()
    program = Path(sys.argv[3]).resolve() if len(sys.argv) == 4 else None
    try:
        status = CHECKS[sys.argv[1]](source, program)
    except Failure as failure:
        print(f"FAILED: {failure}", file=sys.stderr)
        return 1
    return status or 0


if __name__ == "__main__":
    sys.exit(main())
