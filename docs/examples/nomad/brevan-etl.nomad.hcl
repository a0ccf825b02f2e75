# One Brevan ETL job (one store database) as a Nomad periodic batch job;
# copy the file per store database and change "loja1" throughout.
# The job's folder is a volume mounted at /srv/brevan-etl/job: the settings
# file (the stored date window, the sequence counters), its run lock,
# scripts/, params.txt and log.txt must outlive every allocation.
job "brevan-etl-loja1" {
  type = "batch"

  periodic {
    crons            = ["15 2 * * *"]
    time_zone        = "America/Sao_Paulo"
    # Never two runs of one job at once.
    prohibit_overlap = true
  }

  group "export" {
    count = 1

    # A host volume that the client declares in its configuration:
    #   client { host_volume "brevan-etl-loja1" { path = "/srv/brevan-etl/loja1" } }
    # It keeps the job on that client; a CSI volume (type = "csi") lets it move.
    volume "job" {
      type      = "host"
      source    = "brevan-etl-loja1"
      read_only = false
    }

    # A failed run is not retried at once: the date window stayed, so the
    # next scheduled run exports it again (or force one by hand).
    restart {
      attempts = 0
      mode     = "fail"
    }

    reschedule {
      attempts  = 0
      unlimited = false
    }

    task "brevan-etl" {
      driver = "docker"
      user   = "10001"

      config {
        image   = "registry.example.com/brevan-etl:1.0"
        command = "/usr/local/bin/brevan-etl"
        args = [
          "--settings", "/srv/brevan-etl/job/brevan-etl.ini",
          "--params", "/srv/brevan-etl/job/params.txt",
          "-AUTO", "vendas_loja.etl,vendas_dia.etl",
        ]
      }

      volume_mount {
        volume      = "job"
        destination = "/srv/brevan-etl/job"
      }

      # SIGINT (Nomad's default) stops a run cleanly; this is how long it may take.
      kill_timeout = "60s"

      resources {
        cpu    = 250
        memory = 512
      }
    }
  }
}
